/*
 * Resolves a card's archive path and parses the archive with a fresh parser. The parser is kept
 * until the next load or destruction, and its layer textures are cleared whenever it is dropped.
 */
#include "camera/VXPoseCardLoader.h"

#include "platform/store/Bundle.h"
#include "platform/store/ContainedPath.h"
#include "pose/VXPoseParser.h"
#include "pose/VXPoseParserLayer.h"
#include "pose/packs/VXCardObject.h"
#include "pose/packs/VXStoreLayout.h"
#include "pose/svg/SVGDocument.h"

namespace camera {

namespace {

constexpr const char* kBundledCardPrefix = "bundle://";

}  // namespace

VXPoseCardLoader::VXPoseCardLoader() = default;

VXPoseCardLoader::~VXPoseCardLoader() { freePaserLayers(); }

std::optional<std::string> VXPoseCardLoader::getPoseFilePath(const Cards& cards, int index) {
  if (index < 0 || index >= static_cast<int>(cards.size())) return std::nullopt;
  const auto& path = cards[static_cast<size_t>(index)]->pgpPath();
  if (!path || path->empty()) return std::nullopt;
  // Card paths come from downloaded packs: none may leave its folder.
  if (path->rfind(kBundledCardPrefix, 0) == 0) {
    const std::string name = path->substr(std::string(kBundledCardPrefix).size());
    if (!plat::isContainedRelativePath(name)) return std::nullopt;
    std::string resource = plat::Bundle::main().pathForResource(name);
    if (resource.empty()) return std::nullopt;
    return resource;
  }
  return pose::VXStoreLayout::storeFilePath(*path);
}

VXPoseCard VXPoseCardLoader::load(const std::optional<std::string>& path) {
  freePaserLayers();
  parser_ = std::make_unique<pose::VXPoseParser>();
  VXPoseCard card;
  if (path) {
    parser_->parseFile(*path);
    card.document = parser_->getSVGDocument();
  }
  if (card.document) {
    // Only sizes the parser left at zero are taken from the drawing.
    if (parser_->docWidth() == 0) parser_->setDocWidth(static_cast<int32_t>(card.document->width()));
    if (parser_->docHeight() == 0) parser_->setDocHeight(static_cast<int32_t>(card.document->height()));
  }
  card.docWidth = parser_->docWidth();
  card.docHeight = parser_->docHeight();
  card.layers = parser_->getBitmapLayers();
  card.face = parser_->face();
  // The unpacked files are removed only after the card's data has been copied out.
  parser_->removeFiles();
  return card;
}

void VXPoseCardLoader::freePaserLayers() {
  if (!parser_) return;
  // The returned card shares these layers, so clearing their textures releases the pictures even
  // while the layers live on.
  for (const auto& layer : parser_->layers()) layer->setTexture(nullptr);
  parser_.reset();
}

}  // namespace camera
