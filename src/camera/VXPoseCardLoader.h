#pragma once
// Reads pose cards for the overlay: where a card's archive is (a bundled
// card or one in the store folder; a path that would leave its folder finds
// nothing), and the card itself — its drawing, its document size, its bitmap
// layers and its face guide. Reading runs on the main thread, off the GL
// queue; the layers then go into the preview's scene, whose chain is rebuilt
// on the context queue (VXiOS7FilterView::setBitmapLayers).
//
// One card is held at a time: reading the next lets go of the previous
// card's layer pictures, so the scene never keeps two cards' textures.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pose/VXPoseFace.h"

namespace pose {
class VXCardObject;
class VXPoseParser;
class VXPoseParserLayer;
namespace svg {
class SVGDocument;
}
}  // namespace pose

namespace camera {

// One card as read.
struct VXPoseCard {
  std::shared_ptr<pose::svg::SVGDocument> document;  // null: the card has no drawing
  int32_t docWidth = 0, docHeight = 0;               // the drawing's when the card names none
  std::vector<std::shared_ptr<pose::VXPoseParserLayer>> layers;
  pose::VXPoseFace face;
};

class VXPoseCardLoader {
 public:
  using Cards = std::vector<std::shared_ptr<pose::VXCardObject>>;

  VXPoseCardLoader();
  ~VXPoseCardLoader();
  VXPoseCardLoader(const VXPoseCardLoader&) = delete;
  VXPoseCardLoader& operator=(const VXPoseCardLoader&) = delete;

  // Where card `index` of `cards` has its archive, or nothing.
  static std::optional<std::string> getPoseFilePath(const Cards& cards, int index);
  // Reads the archive at `path` (nothing: an empty card); the previous
  // card's layer pictures are let go first. Unpacked files are removed.
  VXPoseCard load(const std::optional<std::string>& path);
  // Lets go of the held card's layer pictures.
  void freePaserLayers();
  bool holdsCard() const { return parser_ != nullptr; }

 private:
  std::unique_ptr<pose::VXPoseParser> parser_;
};

}  // namespace camera
