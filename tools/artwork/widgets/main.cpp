// Writes the widget artwork into the folder given as the only argument:
// "name.png" at scale 1 and "name@2x.png" at scale 2.

#include <cstdio>
#include <string>

#include "WidgetArtwork.h"
#include "platform/gfx/GraphicsContext.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  for (const auto& art : artwork::widgetArtwork()) {
    for (int scale : {1, 2}) {
      plat::GraphicsContext ctx(art.size, scale);
      art.draw(ctx);
      const std::string path = folder + "/" + art.name + (scale == 2 ? "@2x" : "") + ".png";
      if (auto saved = ctx.makeImage()->savePNG(path); !saved.ok()) {
        std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
