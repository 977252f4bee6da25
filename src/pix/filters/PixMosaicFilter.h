#pragma once
// Redraws the picture from a sheet of tile images: the picture is cut into
// cells of `displayTileSize`, and each cell shows the sheet's tile chosen by
// the cell's darkness (one of `numTiles`, darker cells later tiles), tinted
// with the cell's colour when `colorOn`. The sheet holds tiles of
// `inputTileSize` in rows. Input 0 is the tile sheet, input 1 the picture.
#include <memory>
#include <string>

#include "pix/PixTwoInputFilter.h"
#include "platform/core/Result.h"

namespace pix {

class PixPicture;

inline constexpr const char* kPixMosaicErrorDomain = "PixMosaicErrorDomain";
enum PixMosaicError : long { PixMosaicErrorMissingTileSet = 1 };

class PixMosaicFilter : public PixTwoInputFilter {
 public:
  PixMosaicFilter();
  ~PixMosaicFilter() override;

  PixSize inputTileSize() const { return inputTileSize_; }
  // Each component is clamped to 0..1.
  void setInputTileSize(PixSize size);
  PixSize displayTileSize() const { return displayTileSize_; }
  // Each component is clamped to 0..1.
  void setDisplayTileSize(PixSize size);
  float numTiles() const { return numTiles_; }
  void setNumTiles(float value);
  bool colorOn() const { return colorOn_; }
  void setColorOn(bool value);

  // Loads the bundle image `name` as the tile sheet (smoothly scaled), feeds
  // it to the filter's next free input and processes it once. Fails when
  // the image cannot be loaded.
  [[nodiscard]] plat::Result<void> setTileSet(const std::string& name);
  const std::shared_ptr<PixPicture>& pic() const { return pic_; }

 private:
  PixSize inputTileSize_{0.125f, 0.125f};
  PixSize displayTileSize_{0.025f, 0.025f};
  float numTiles_ = 64.0f;
  bool colorOn_ = true;
  std::shared_ptr<PixPicture> pic_;
  GLint inputTileSizeUniform_ = -1;
  GLint displayTileSizeUniform_ = -1;
  GLint colorOnUniform_ = -1;
};

}  // namespace pix
