#pragma once
// The widget kit's bundle images, each drawn with vector paths at any scale.

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat {
class GraphicsContext;
}

namespace artwork {

struct Artwork {
  std::string name;  // bundle file name without ".png"
  plat::Size size;   // points
  std::function<void(plat::GraphicsContext&)> draw;
};

// Every image the kit's widgets load by name.
std::vector<Artwork> widgetArtwork();

}  // namespace artwork
