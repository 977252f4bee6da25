// The tile index is kept within the sheet's first `numTiles` tiles: a black
// cell has darkness 1 and would otherwise ask for tile `numTiles`, one past
// the last, which lies off the sheet's last row.
//
// The sheet picture is attached through a non-owning pointer: the filter
// owns the picture, and an owning target would keep both alive for ever.
// The destructor takes the filter off the picture before it goes.
#include "pix/filters/PixMosaicFilter.h"

#include <algorithm>

#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "pix/filters/PixUniformLookup.h"
#include "platform/gfx/ImageNamed.h"

namespace pix {

namespace {
const char* const kMosaicFilterFragmentShader = R"(precision highp float;
varying vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform vec2 inputTileSize;
uniform vec2 displayTileSize;
uniform float numTiles;
uniform int colorOn;
void main() {
  vec2 xy = textureCoordinate2 - mod(textureCoordinate2, displayTileSize);
  vec4 inputColor = texture2D(inputImageTexture2, xy);
  float darkness = 1.0 - dot(inputColor, vec4(0.299, 0.587, 0.114, 0.0));
  float tile = clamp(floor(darkness * numTiles), 0.0, max(numTiles - 1.0, 0.0));
  float tilesPerRow = 1.0 / inputTileSize.x;
  vec2 start = vec2(mod(tile, tilesPerRow), floor(tile * inputTileSize.x)) * inputTileSize;
  vec4 colour = texture2D(inputImageTexture, start + (textureCoordinate2 - xy) * (inputTileSize / displayTileSize));
  if (colorOn == 1) colour *= inputColor;
  gl_FragColor = colour;
}
)";

PixSize mosaicClampedToUnit(PixSize size) {
  return {std::clamp(size.width, 0.0f, 1.0f), std::clamp(size.height, 0.0f, 1.0f)};
}
}  // namespace

PixMosaicFilter::PixMosaicFilter() : PixTwoInputFilter(kMosaicFilterFragmentShader) {
  inputTileSizeUniform_ = uniformLocation(filterProgram_, "inputTileSize");
  displayTileSizeUniform_ = uniformLocation(filterProgram_, "displayTileSize");
  colorOnUniform_ = uniformLocation(filterProgram_, "colorOn");
  setDisplayTileSize({0.025f, 0.025f});
  setInputTileSize({0.125f, 0.125f});
  setNumTiles(64.0f);
  setColorOn(true);
}

PixMosaicFilter::~PixMosaicFilter() {
  if (pic_) pic_->removeTarget(std::shared_ptr<PixInput>(std::shared_ptr<void>(), this));
}

void PixMosaicFilter::setInputTileSize(PixSize size) {
  inputTileSize_ = mosaicClampedToUnit(size);
  setSize(inputTileSize_, inputTileSizeUniform_, filterProgram_);
}

void PixMosaicFilter::setDisplayTileSize(PixSize size) {
  displayTileSize_ = mosaicClampedToUnit(size);
  setSize(displayTileSize_, displayTileSizeUniform_, filterProgram_);
}

void PixMosaicFilter::setNumTiles(float value) {
  numTiles_ = value;
  setFloat(value, "numTiles");
}

void PixMosaicFilter::setColorOn(bool value) {
  colorOn_ = value;
  setInteger(value ? 1 : 0, colorOnUniform_, filterProgram_);
}

plat::Result<void> PixMosaicFilter::setTileSet(const std::string& name) {
  auto image = plat::imageNamed(name);
  if (!image)
    return plat::Error::withDescription(kPixMosaicErrorDomain, PixMosaicErrorMissingTileSet,
                                        "PixMosaicFilter: no tile set image named " + name);
  auto picture = PixPicture::create(pixImageFromImage(*image), true);
  if (!picture)
    return plat::Error::withDescription(kPixMosaicErrorDomain, PixMosaicErrorMissingTileSet,
                                        "PixMosaicFilter: the tile set image " + name + " is empty");
  if (pic_) pic_->removeTarget(std::shared_ptr<PixInput>(std::shared_ptr<void>(), this));
  pic_ = picture;
  pic_->addTarget(std::shared_ptr<PixInput>(std::shared_ptr<void>(), this), nextAvailableTextureIndex());
  pic_->processImage();
  return {};
}

}  // namespace pix
