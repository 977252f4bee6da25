#include "camera/filters/VXFilterSceneLayers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "camera/UIImageGPU.h"
#include "camera/filters/VXFilterSceneBlend.h"
#include "camera/detail/BundlePicture.h"
#include "camera/filters/detail/EmptyInputTexture.h"
#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixPicture.h"
#include "platform/core/Assert.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/ScopedNearestSampling.h"
#include "platform/gl/TextureUpload.h"

namespace camera {

namespace {

constexpr GLint kFirstBlendMapUnit = 8;

constexpr GLint kLookUnit = kFirstBlendMapUnit + VXFilterSceneLayers::kMaxLayers;

// Pixels added around a layer's reach, so the float placement in the
// shader never puts a layer texel outside the part drawn with layers.
constexpr int kReachMargin = 2;

// A part of the framebuffer in pixels and the layers that reach it (bit i
// for layer i).
struct ScissorPart {
  int x, y, width, height;
  unsigned layers;
};

// Cuts the frame at every edge of the boxes (x0, y0, x1, y1 in pixels, box
// i the reach of layer i or empty) into rows of parts that each box covers
// whole or not at all; neighbours alike in a row, and rows alike top to
// bottom, are joined.
std::vector<ScissorPart> scissorPartsOf(const std::vector<std::array<int, 4>>& boxes, int width, int height) {
  std::vector<int> xs{0, width}, ys{0, height};
  for (const auto& b : boxes) {
    xs.insert(xs.end(), {b[0], b[2]});
    ys.insert(ys.end(), {b[1], b[3]});
  }
  for (auto* edges : {&xs, &ys}) {
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  }
  std::vector<ScissorPart> parts;
  size_t previousRow = 0, previousCount = 0;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    const size_t rowStart = parts.size();
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      unsigned layers = 0;
      for (size_t k = 0; k < boxes.size(); ++k) {
        const auto& b = boxes[k];
        if (b[0] <= xs[i] && xs[i + 1] <= b[2] && b[1] <= ys[j] && ys[j + 1] <= b[3]) layers |= 1u << k;
      }
      if (parts.size() > rowStart && parts.back().layers == layers) parts.back().width = xs[i + 1] - parts.back().x;
      else parts.push_back({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], layers});
    }
    const size_t count = parts.size() - rowStart;
    bool same = j > 0 && count == previousCount;
    for (size_t k = 0; same && k < count; ++k) {
      const ScissorPart &a = parts[previousRow + k], &b = parts[rowStart + k];
      same = a.x == b.x && a.width == b.width && a.layers == b.layers;
    }
    if (same) {
      for (size_t k = 0; k < count; ++k) parts[previousRow + k].height += parts[rowStart + k].height;
      parts.resize(rowStart);
    } else {
      previousRow = rowStart;
      previousCount = count;
    }
  }
  return parts;
}

std::vector<VXSceneLayerBlend> blendsOf(const std::vector<std::string>& modes, bool look) {
  VX_ASSERT((look || !modes.empty()) && modes.size() <= static_cast<size_t>(VXFilterSceneLayers::kMaxLayers),
            "VXFilterSceneLayers: one to five layers per pass, or a look");
  std::vector<VXSceneLayerBlend> blends;
  for (const auto& mode : modes) blends.push_back(VXFilterSceneLayers::blendForMode(mode));
  return blends;
}

}  // namespace

VXSceneLayerBlend VXFilterSceneLayers::blendForMode(const std::string& name) {
  if (name == "Color" || name == "color") return VXSceneLayerBlend::Colour;
  if (vxSceneBlendMapName(VXFilterSceneBlend::getBlendmode(name))) return VXSceneLayerBlend::Map;
  return VXSceneLayerBlend::Plain;
}

VXFilterSceneLayers::VXFilterSceneLayers(const std::vector<std::string>& blendModes,
                                         std::shared_ptr<VXFilterTexture6> look)
    : VXFilterTexture6(vxSceneLayersVertexShader(blendModes.size()),
                       vxSceneLayersShader(blendsOf(blendModes, look != nullptr),
                                           look && blendModes.empty() ? look->lookFunction() : "")),
      look_(std::move(look)) {
  // Input 0 is read only at the fragment's own texel.
  samplesInputAtTexelCentres_ = true;
  for (const auto& mode : blendModes) {
    Layer layer;
    layer.blend = blendForMode(mode);
    if (layer.blend == VXSceneLayerBlend::Map)
      layer.blendPicture = detail::premultipliedPicture(
          UIImageGPU::gpuDecodePngNamed(vxSceneBlendMapName(VXFilterSceneBlend::getBlendmode(mode)), 0.5f));
    layers_.push_back(std::move(layer));
  }
  pix::dispatchSyncOnContextQueue([&] {
    pix::PixContext::useImageProcessingContext();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    VX_ASSERT(units > kLookUnit, "VXFilterSceneLayers: too few texture units for the blend maps and the look");
    if (look_) lookTextureUniform_ = filterProgram_->uniformIndex("lookTexture");
    for (size_t i = 0; i < layers_.size(); ++i) {
      Layer& layer = layers_[i];
      const std::string n = std::to_string(i);
      layer.centerUniform = filterProgram_->uniformIndex("textureCenter" + n);
      layer.rotateUniform = filterProgram_->uniformIndex("textureRotate" + n);
      layer.scaleWidthUniform = filterProgram_->uniformIndex("textureScaleWidth" + n);
      layer.scaleHeightUniform = filterProgram_->uniformIndex("textureScaleHeight" + n);
      layer.proportionUniform = filterProgram_->uniformIndex("textureProportion" + n);
      if (layer.blend != VXSceneLayerBlend::Map) continue;
      layer.blendMapUniform = filterProgram_->uniformIndex("blendMap" + n);
      // The map is sampled, never rendered from: the filter is not the
      // picture's target, so the picture it owns does not own it back.
      if (layer.blendPicture) layer.blendMapTexture = layer.blendPicture->textureForOutput();
    }
    if (!layers_.empty()) {
      copyProgram_ = linkedProgram(vxSceneLayersVertexShader(0), vxSceneLayersShader({}), attributeNames());
      copyInputUniform_ = copyProgram_->uniformIndex("inputImageTexture");
    }
    if (!layers_.empty() && look_) {
      lookProgram_ = linkedProgram(vxSceneLayersVertexShader(0), vxSceneLayersShader({}, look_->lookFunction()),
                                   attributeNames());
      lookInputUniform_ = lookProgram_->uniformIndex("inputImageTexture");
      lookProgramTextureUniform_ = lookProgram_->uniformIndex("lookTexture");
    }
  });
  reaches_.resize(layers_.size());
  placed_.resize(layers_.size());
}

VXFilterSceneLayers::~VXFilterSceneLayers() {
  // Placements still queued write this filter's reaches.
  pix::dispatchSyncOnContextQueue([&] {
    layersFramebuffer_.reset();
    layersTexture_.reset();
  });
  resetResource();
}

void VXFilterSceneLayers::setCenter(int index, pix::PixPoint center, float scaleX, float scaleY, float angle,
                                    float proportion) {
  const Layer& layer = layers_.at(static_cast<size_t>(index));
  setPoint(center, layer.centerUniform, filterProgram_);
  setFloat(1.0f / scaleX, layer.scaleWidthUniform, filterProgram_);
  setFloat(1.0f / scaleY, layer.scaleHeightUniform, filterProgram_);
  setFloat(angle, layer.rotateUniform, filterProgram_);
  setFloat(proportion, layer.proportionUniform, filterProgram_);
  // Queued behind the uniforms above, so a frame never draws a layer at
  // one placement inside the reach of another.
  const Reach reach = reachOf(center, scaleX, scaleY, angle, proportion);
  const Placed placed{center, 1.0f / scaleX, 1.0f / scaleY, angle, proportion};
  pix::dispatchAsyncOnContextQueue([this, index, reach, placed] {
    reaches_.at(static_cast<size_t>(index)) = reach;
    placed_.at(static_cast<size_t>(index)) = placed;
  });
}

VXFilterSceneLayers::Reach VXFilterSceneLayers::reachOf(pix::PixPoint center, float scaleX, float scaleY, float angle,
                                                        float proportion) {
  // The shader's placement run backwards from the layer's four corners:
  // scaled to the frame, turned by the angle, stretched by the aspect.
  const double c = std::cos(angle), s = std::sin(angle);
  double left = INFINITY, bottom = INFINITY, right = -INFINITY, top = -INFINITY;
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0}) {
      const double a = (u - 0.5) * scaleX / proportion, b = (v - 0.5) * scaleY;
      const double x = center.x + (a * c - b * s) * proportion, y = center.y + (a * s + b * c);
      left = std::min(left, x), right = std::max(right, x);
      bottom = std::min(bottom, y), top = std::max(top, y);
    }
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top)) return {};
  return {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right), static_cast<float>(top)};
}

void VXFilterSceneLayers::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                      GLuint sourceTexture) {
  const pix::PixSize size = sizeOfFBO();
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  const unsigned allLayers = (1u << layers_.size()) - 1;
  if (!copyProgram_ || preventRendering_ || width <= 0 || height <= 0) {
    VXFilterTexture6::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
    return;
  }
  const bool oneToOne = drawsOneToOne(vertices, textureCoordinates);
  // Layer placement is in input 1's coordinates; only without a turn are
  // those the framebuffer's. The look reads input 0 itself only where it
  // reads it texel for texel, as it would read a pass's result.
  std::vector<ScissorPart> parts{{0, 0, width, height, allLayers}};
  if (coversWholeFrame(vertices) && inputRotation(1) == pix::PixRotationNone && (!lookProgram_ || oneToOne))
    parts = scissorPartsOf(layerBoxes(width, height), width, height);
  if (!lookProgram_ && parts.size() == 1 && parts.front().layers == allLayers) {
    VXFilterTexture6::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
    return;
  }
  pix::PixContext::setActiveShaderProgram(filterProgram_);
  if (lookProgram_) useLayersFramebuffer(width, height);
  else setFilterFBO();
  setUniformsForProgramAtIndex(0);
  if (!coversWholeFrame(vertices)) {
    glClearColor(backgroundColorRed_, backgroundColorGreen_, backgroundColorBlue_, backgroundColorAlpha_);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, sourceTexture);
  plat::ScopedNearestSampling nearest(sourceTexture, oneToOne);
  glUniform1i(filterInputTextureUniform_, 2);
  bindAdditionalInputs();
  glEnable(GL_SCISSOR_TEST);
  // Every part is drawn once, by the program of the layers reaching it (the
  // copy where none does): the same quad cut by the scissor, so each pixel
  // gets what one draw of all layers would have given it.
  std::vector<unsigned> drawn;
  for (const ScissorPart& part : parts)
    if (std::find(drawn.begin(), drawn.end(), part.layers) == drawn.end()) drawn.push_back(part.layers);
  std::stable_partition(drawn.begin(), drawn.end(), [&](unsigned layers) { return layers == allLayers; });
  for (const unsigned layers : drawn) {
    // With a look the copy is the look's own read of input 0, below.
    if (layers == 0 && lookProgram_) continue;
    if (layers != allLayers) useSubsetProgram(layers);
    for (const ScissorPart& part : parts) {
      if (part.layers != layers) continue;
      glScissor(part.x, part.y, part.width, part.height);
      plat::drawQuad(filterPositionAttribute_, vertices, filterTextureCoordinateAttribute_, textureCoordinates);
    }
  }
  if (lookProgram_) {
    // The look reads the layers' 8-bit result where a layer reaches and
    // input 0 elsewhere, texel for texel: what it read as a pass of its own.
    setFilterFBO();
    pix::PixContext::setActiveShaderProgram(lookProgram_);
    glUniform1i(lookInputUniform_, 2);
    glUniform1i(lookProgramTextureUniform_, kLookUnit);
    for (const bool layered : {false, true}) {
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, layered ? layersTexture_.get() : sourceTexture);
      for (const ScissorPart& part : parts) {
        if ((part.layers != 0) != layered) continue;
        glScissor(part.x, part.y, part.width, part.height);
        plat::drawQuad(filterPositionAttribute_, kImageVertices, filterTextureCoordinateAttribute_,
                       layered ? textureCoordinatesForRotation(pix::PixRotationNone) : textureCoordinates);
      }
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
  }
  glDisable(GL_SCISSOR_TEST);
}

std::vector<std::array<int, 4>> VXFilterSceneLayers::layerBoxes(int width, int height) const {
  auto pixel = [](float fraction, int extent, int margin) {
    const double p = std::floor(fraction * extent) + margin;
    return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(extent)));
  };
  std::vector<std::array<int, 4>> boxes;
  for (const Reach& r : reaches_) {
    const std::array<int, 4> box{pixel(r.left, width, -kReachMargin), pixel(r.bottom, height, -kReachMargin),
                                 pixel(r.right, width, kReachMargin + 1), pixel(r.top, height, kReachMargin + 1)};
    boxes.push_back(box[0] < box[2] && box[1] < box[3] ? box : std::array<int, 4>{});
  }
  return boxes;
}

void VXFilterSceneLayers::useLayersFramebuffer(int width, int height) {
  if (!layersFramebuffer_ || layersSize_[0] != width || layersSize_[1] != height) {
    layersTexture_ = plat::GlTexture::make();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, layersTexture_.get());
    // Read texel for texel by the look.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    plat::texImage2D(GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    layersFramebuffer_ = plat::GlFramebuffer::make();
    glBindFramebuffer(GL_FRAMEBUFFER, layersFramebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layersTexture_.get(), 0);
    VX_ASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
              "VXFilterSceneLayers: the layers' framebuffer is incomplete");
    layersSize_ = {width, height};
  }
  glBindFramebuffer(GL_FRAMEBUFFER, layersFramebuffer_.get());
  glViewport(0, 0, width, height);
}

void VXFilterSceneLayers::useSubsetProgram(unsigned layers) {
  if (layers == 0) {
    pix::PixContext::setActiveShaderProgram(copyProgram_);
    glUniform1i(copyInputUniform_, 2);
    return;
  }
  Subset& subset = subsets_[layers];
  if (!subset.program) {
    std::vector<size_t> drawn;
    std::vector<VXSceneLayerBlend> blends;
    for (size_t i = 0; i < layers_.size(); ++i) {
      if (layers & (1u << i)) drawn.push_back(i);
      blends.push_back(layers_[i].blend);
    }
    subset.program = linkedProgram(vxSceneLayersSubsetVertexShader(drawn), vxSceneLayersSubsetShader(blends, drawn),
                                   attributeNames());
    const pix::GLProgram& program = *subset.program;
    subset.inputUniform = program.uniformIndex("inputImageTexture");
    for (const size_t i : drawn) {
      const std::string n = std::to_string(i);
      subset.layers.push_back({i, program.uniformIndex("inputImageTexture" + std::to_string(i + 2)),
                               program.uniformIndex("blendMap" + n), program.uniformIndex("textureCenter" + n),
                               program.uniformIndex("textureRotate" + n), program.uniformIndex("textureScaleWidth" + n),
                               program.uniformIndex("textureScaleHeight" + n),
                               program.uniformIndex("textureProportion" + n)});
    }
  }
  pix::PixContext::setActiveShaderProgram(subset.program);
  // The program may be shared by its text with other filters: its uniforms
  // are set for every draw (a few calls) from this filter's placements.
  // Textures stay bound on the units the whole pass uses.
  glUniform1i(subset.inputUniform, 2);
  for (const SubsetLayer& layer : subset.layers) {
    const Placed& p = placed_[layer.index];
    glUniform1i(layer.sampler, static_cast<GLint>(layer.index) + 3);
    glUniform1i(layer.blendMap, kFirstBlendMapUnit + static_cast<GLint>(layer.index));
    glUniform2f(layer.center, p.center.x, p.center.y);
    glUniform1f(layer.rotate, p.angle);
    glUniform1f(layer.scaleWidth, p.scaleWidth);
    glUniform1f(layer.scaleHeight, p.scaleHeight);
    glUniform1f(layer.proportion, p.proportion);
  }
}

void VXFilterSceneLayers::resetResource() {
  bool any = false;
  for (const Layer& layer : layers_) any = any || layer.blendPicture;
  if (!any) return;
  pix::dispatchSyncOnContextQueue([&] {
    for (Layer& layer : layers_) layer.blendMapTexture = 0;
  });
  for (Layer& layer : layers_) layer.blendPicture.reset();
}

void VXFilterSceneLayers::bindAdditionalInputs() {
  VXFilterTexture6::bindAdditionalInputs();
  if (look_) {
    const GLuint texture = look_->inputTexture(1);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kLookUnit));
    glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : detail::emptyInputTexture());
    glUniform1i(lookTextureUniform_, kLookUnit);
  }
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Layer& layer = layers_[i];
    if (layer.blend != VXSceneLayerBlend::Map) continue;
    const GLint unit = kFirstBlendMapUnit + static_cast<GLint>(i);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, layer.blendMapTexture != 0 ? layer.blendMapTexture : detail::emptyInputTexture());
    glUniform1i(layer.blendMapUniform, unit);
  }
}

}  // namespace camera
