// The pictures of VXPoseParser: camera textures of the bitmap layers, the
// thumbnail, the shape picture and their helpers. Main thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gfx/GraphicsContext.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Screen.h"
#include "pose/PoseBlendMode.h"
#include "pose/VXPoseParser.h"
#include "pose/VXSimpleSVG.h"
#include "pose/detail/LayerBlender.h"
#include "pose/detail/MaskedLayer.h"
#include "pose/detail/PictureBuffers.h"

namespace pose {

namespace {

// True when `s` ends with `tail`; a tail longer than `s` returns false before compare could start
// before the beginning.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// `color` shown through `mask` (its alpha, or its luminance when opaque), into `size` pixels.
std::shared_ptr<plat::Image> masked(const plat::Image& color, const plat::Image& mask, double w, double h,
                                    plat::InterpolationQuality quality) {
  // The negated test also rejects NaN sizes, so callers get null rather than a zero-sized context.
  if (!(w >= 1 && h >= 1)) return nullptr;
  plat::GraphicsContext ctx(plat::Size{w, h}, 1.0);
  ctx.setInterpolationQuality(quality);
  // The clip is set before drawing, so the colour only shows where the mask lets it through; both
  // are stretched to the w×h rectangle.
  ctx.clipToMask(plat::Rect(0, 0, w, h), mask);
  ctx.drawImage(plat::Rect(0, 0, w, h), color);
  return ctx.makeImage();
}

}  // namespace

std::shared_ptr<plat::Image> VXPoseParser::rasterizeImage(const std::shared_ptr<plat::Image>& image, double scale) {
  if (!image) return nullptr;
  // Sizes are floored: a 101×51 picture at 0.7 gives 70×35 (70.7 and 35.7 floored).
  double w = std::floor(image->size().width * scale), h = std::floor(image->size().height * scale);
  // Null for pictures that would shrink below one pixel, exceed the platform's maximum dimension
  // or come out NaN.
  if (!(w >= 1 && h >= 1) || w > plat::Image::kMaxDimension || h > plat::Image::kMaxDimension) return nullptr;
  plat::GraphicsContext ctx(plat::Size{w, h}, 1.0);
  // At scale 1 pixels map one to one, so no interpolation is asked for; any other scale resamples
  // at low quality.
  ctx.setInterpolationQuality(scale == 1.0 ? plat::InterpolationQuality::None : plat::InterpolationQuality::Low);
  ctx.drawImage(plat::Rect(0, 0, w, h), *image);
  return ctx.makeImage();
}

std::shared_ptr<plat::Image> VXPoseParser::getAlphaBitmap(const std::shared_ptr<plat::Image>& image) {
  // A null picture is handed back as it is.
  if (!image) return image;
  // Black whose alpha is the source's blue byte (grey pictures: any channel).
  // One pass over the rows: the masks come from JPEG pictures, which are
  // opaque, so the premultiplied byte is the colour itself; the rare pixel
  // with alpha goes through pixelAt for its straight colour.
  const int width = image->width(), height = image->height();
  // Every pixel is written below: the memory need not be cleared first.
  auto out = plat::Image::tryCreateUncleared(width, height, image->scale());
  if (!out) return nullptr;
  const uint8_t* src = image->data();
  uint8_t* dst = out->mutableData();
  const size_t srcStride = static_cast<size_t>(image->stride()), dstStride = static_cast<size_t>(out->stride());
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + y * srcStride;
    uint8_t* d = dst + y * dstStride;
    for (int x = 0; x < width; ++x, s += 4, d += 4) {
      uint32_t p;  // premultiplied ARGB32 word
      std::memcpy(&p, s, 4);
      // For an opaque pixel the low byte of the word is taken as it is, since premultiplying by
      // 255 leaves it unchanged; any other pixel gets its straight blue from pixelAt.
      uint32_t alpha = (p >> 24) == 255 ? (p & 0xff) : image->pixelAt(x, y).b;
      // The colour bytes are zero, so the result is black with that alpha; a blue of 128 becomes
      // alpha 128.
      p = alpha << 24;
      std::memcpy(d, &p, 4);
    }
  }
  out->markDirty();
  return out;
}

// Only layers with a colour or colour-with-alpha file are returned, and SVG layers are skipped.
// Textures are built once and kept on the layer, so a later call with another scale keeps the
// first textures until they are set null.
std::vector<std::shared_ptr<VXPoseParserLayer>> VXPoseParser::getBitmapLayers(double scale) {
  std::vector<std::shared_ptr<VXPoseParserLayer>> result;
  for (const auto& layer : layers_) {
    if (layer->rgbFile().empty() && layer->rgbaFile().empty()) continue;
    if (!layer->texture()) {
      if (!layer->rgbaFile().empty()) {
        // A failed load or rasterization leaves the texture null; the layer is still returned, and
        // the next call tries again.
        layer->setTexture(rasterizeImage(loadEntryImage(layer->rgbaFile(), false), scale));
      } else if (!layer->alphaFile().empty()) {
        auto mask = rasterizeImage(loadEntryImage(layer->alphaFile(), false), scale);
        // Masks whose name ends in "png" are used for their own alpha; any other mask is turned
        // into alpha from its blue channel.
        if (mask && !endsWith(layer->alphaFile(), "png")) mask = getAlphaBitmap(mask);
        auto color = rasterizeImage(loadEntryImage(layer->rgbFile(), false), scale);
        // Both pictures must exist; masked then draws at the colour picture's size and stretches
        // the mask to fit it.
        if (color && mask)
          layer->setTexture(masked(*color, *mask, color->width(), color->height(), plat::InterpolationQuality::Low));
      } else {
        layer->setTexture(rasterizeImage(loadEntryImage(layer->rgbFile(), false), scale));
      }
    }
    result.push_back(layer);
  }
  return result;
}

// Tries three sources in turn: the 1.0 outline, the archive's thumbnail entry, else a composition
// of every layer. All of them are read from memory, so this needs parseFileToData.
std::shared_ptr<plat::Image> VXPoseParser::getThumbnail(plat::Size size, const plat::Color& backgroundColor) {
  const double w = size.width, h = size.height;
  if (!(w >= 1 && h >= 1)) return nullptr;
  if (version_ == "1.0") {
    const std::string* svg = entryData("pose.svg");
    return svg ? VXSimpleSVG(*svg).renderToImage(size, backgroundColor) : nullptr;
  }
  if (!thumbFile_.empty() && entryData(thumbFile_)) {
    auto picture = loadEntryImage(thumbFile_, true);
    if (!picture) return nullptr;  // a thumbnail that does not decode is no thumbnail
    plat::Size p = picture->size();
    // Aspect fill: the larger ratio covers the whole size and the overflow is cropped evenly. A
    // 200×100 picture into 100×100 gives s = 1, drawn at x = -50.
    double s = std::max(w / p.width, h / p.height);
    plat::GraphicsContext ctx(size, plat::Screen::main().scale());
    ctx.setInterpolationQuality(s == 1.0 ? plat::InterpolationQuality::None : plat::InterpolationQuality::Low);
    ctx.drawImage(plat::Rect((w - p.width * s) / 2, (h - p.height * s) / 2, p.width * s, p.height * s), *picture);
    return ctx.makeImage();
  }

  // Compose the layers. Frames in document units.
  struct Placed {
    std::shared_ptr<VXPoseParserLayer> layer;
    plat::Rect frame;
    std::unique_ptr<VXSimpleSVG> svg;
  };
  std::vector<Placed> placed;
  // Sentinels for the union of the layer frames; with no layers they stay crossed and the check
  // below returns null.
  double minX = 65536.0, minY = 65536.0, maxX = -65536.0, maxY = -65536.0;
  bool special = false;
  for (const auto& layer : layers_) {
    Placed p{layer, {}, nullptr};
    if (!layer->svgFile().empty()) {
      if (const std::string* data = entryData(layer->svgFile())) {
        p.svg = std::make_unique<VXSimpleSVG>(*data);
        // SVG layers are placed by their own viewBox; an SVG layer whose entry is missing keeps an
        // empty frame at the origin, which still widens the union.
        p.frame = p.svg->viewBoxFrame();
      }
    } else {
      const plat::Rect& b = layer->bbox();
      // Bbox fractions become document units: x 0.25 in an 800-wide document is 200.
      p.frame = plat::Rect(b.x() * docWidth_, b.y() * docHeight_, b.width() * docWidth_, b.height() * docHeight_);
    }
    minX = std::min(minX, p.frame.x());
    minY = std::min(minY, p.frame.y());
    maxX = std::max(maxX, p.frame.x() + p.frame.width());
    maxY = std::max(maxY, p.frame.y() + p.frame.height());
    if (poseBlendModeIsSpecial(layer->blendMode())) special = true;
    placed.push_back(std::move(p));
  }
  // Null when the union has no area in either direction.
  if (maxX <= minX || maxY <= minY) return nullptr;

  for (auto& p : placed) {
    VXPoseParserLayer& layer = *p.layer;
    // A texture built earlier, for example by getBitmapLayers at camera scale, is reused as it is.
    if (layer.texture()) continue;
    if (p.svg) {
      if (p.frame.width() > 0 && p.frame.height() > 0) {
        // The SVG is rendered large enough that its frame would cover the whole thumbnail size.
        double k = std::max(w / p.frame.width(), h / p.frame.height());
        layer.setTexture(
            p.svg->renderToImage(plat::Size{p.frame.width() * k, p.frame.height() * k}, plat::Color::clear()));
      }
    } else if (!layer.rgbaFile().empty()) {
      layer.setTexture(loadEntryImage(layer.rgbaFile(), true));
    } else if (!layer.rgbFile().empty() && !layer.alphaFile().empty()) {
      auto mask = loadEntryImage(layer.alphaFile(), true);
      if (mask && !endsWith(layer.alphaFile(), "png")) mask = getAlphaBitmap(mask);
      auto color = loadEntryImage(layer.rgbFile(), true);
      if (color && mask) {
        // Colour-and-mask layers are built at half the colour size, using integer division (101
        // becomes 50); maskedLayer is used when maskedLayerHandles accepts the pair, else the
        // context path without interpolation.
        const int halfWidth = color->width() / 2, halfHeight = color->height() / 2;
        layer.setTexture(detail::maskedLayerHandles(*color, *mask, halfWidth, halfHeight)
                             ? detail::maskedLayer(*color, *mask, halfWidth, halfHeight)
                             : masked(*color, *mask, halfWidth, halfHeight, plat::InterpolationQuality::None));
      }
    } else if (!layer.rgbFile().empty()) {
      layer.setTexture(loadEntryImage(layer.rgbFile(), true));
    }
  }

  // Drawn into memory kept from an earlier thumbnail of this size when there
  // is one (see PictureBuffers.h).
  const double screenScale = plat::Screen::main().scale();
  // The pixel size rounds up and is at least 1: 100.5 points at scale 2 is 201 pixels.
  const int pictureWidth = std::max(1, int(std::ceil(w * screenScale)));
  const int pictureHeight = std::max(1, int(std::ceil(h * screenScale)));
  // When any layer has a special blend mode, a fixed opaque colour replaces backgroundColor.
  const plat::Color fill = special ? plat::Color(40 / 255.0, 40 / 255.0, 40 / 255.0, 1) : backgroundColor;
  // An opaque fill over exactly the picture's pixels sets every one of
  // them, so the memory need not be cleared first.
  const bool fillSetsEveryPixel = !fill.isPattern() && fill.a >= 1 && w * screenScale == pictureWidth &&
                                  h * screenScale == pictureHeight;
  auto picture = fillSetsEveryPixel ? detail::pooledPictureUncleared(pictureWidth, pictureHeight, screenScale)
                                    : detail::pooledPicture(pictureWidth, pictureHeight, screenScale);
  if (!picture) return nullptr;
  plat::GraphicsContext ctx(picture);
  ctx.setFillColor(fill);
  ctx.fillRect(plat::Rect(0, 0, w, h));
  // The union of the frames is scaled to fit and centred: a 400×200 union into 100×100 gives s =
  // 0.25 and a 400×400 window, with ox = minX and oy 100 units above minY.
  double s = std::min(w / (maxX - minX), h / (maxY - minY));
  double windowW = w / s, windowH = h / s;
  double ox = (minX + maxX) / 2 - windowW / 2, oy = (minY + maxY) / 2 - windowH / 2;
  // The target's scale converts the point rectangle into pixels for the blender, while the context
  // keeps drawing in points.
  const double pixels = ctx.target()->scale();
  for (const auto& p : placed) {
    const auto& texture = p.layer->texture();
    if (!texture) continue;
    const plat::BlendMode mode = poseBlendModeForIndex(poseBlendModeIndex(p.layer->blendMode()));
    const plat::Rect rect((p.frame.x() - ox) * s, (p.frame.y() - oy) * s, p.frame.width() * s, p.frame.height() * s);
    const plat::Rect inPixels(rect.x() * pixels, rect.y() * pixels, rect.width() * pixels, rect.height() * pixels);
    // Layers the blender accepts are blended straight into the pixels; the rest go through the
    // context with their mode set for each layer.
    if (detail::layerBlenderHandles(mode, *texture, inPixels)) {
      detail::blendLayer(*ctx.target(), *texture, inPixels, mode);
      continue;
    }
    ctx.setBlendMode(mode);
    ctx.setInterpolationQuality(plat::InterpolationQuality::Low);
    ctx.drawImage(rect, *texture);
  }
  // The context's own picture: nobody else draws into it, so no copy.
  return ctx.target();
}

// Reads the shape SVG from the unpacked folder, so it needs parseFile.
std::shared_ptr<plat::Image> VXPoseParser::getShapeImage(double scale, plat::Rect* returnBounds, double, double) {
  if (shapeFile_.empty()) return nullptr;
  std::string path = entryPath(shapeFile_);
  if (path.empty()) return nullptr;
  auto data = plat::readFile(path);
  if (!data) return nullptr;
  VXSimpleSVG svg(*data);
  plat::Rect vb = svg.viewBoxFrame();
  // Null when the root has no positive width or height, which also keeps the divisions below away
  // from zero.
  if (!(svg.viewWidth() > 0 && svg.viewHeight() > 0)) return nullptr;
  auto image = svg.renderToImage(plat::Size{vb.width() * scale, vb.height() * scale},
                                 plat::Size{20 * scale, 20 * scale}, plat::Color::clear());
  // The bounds are the viewBox widened by 20 units on each side, as fractions of the root size:
  // viewBox 100,100,200,200 in a 400×400 root gives 0.2, 0.2, 0.6, 0.6.
  if (image && returnBounds)
    *returnBounds = plat::Rect((vb.x() - 20) / svg.viewWidth(), (vb.y() - 20) / svg.viewHeight(),
                               (vb.width() + 40) / svg.viewWidth(), (vb.height() + 40) / svg.viewHeight());
  return image;
}

}  // namespace pose
