#pragma once
// Draws up to five pose layers over the image in one pass: layer i is the
// picture on input i + 1, placed like a VXFilterSceneBlend and blended by
// its mode over the result of the layers before it. One pass in place of
// one per layer saves a full-frame draw, a framebuffer and its memory
// traffic for every layer after the first. Blend maps (screen, overlay,
// soft light) are owned by the filter and sampled on texture units 8 to 12,
// after the six inputs on units 2 to 7. A look (a colour filter that can
// give its work as a function) may end the pass: the pass then samples the
// look's input 1 on unit 13, and the look filter itself never draws. After
// layers the look does not read the layers' result in full precision (a
// steep look magnifies its last-bit differences): the layers draw into a
// framebuffer of the filter's own, only where they reach, and the look
// reads that 8-bit result there and input 0 elsewhere, as a look pass of
// its own would have read them. Where no layer can
// reach, the pass draws with a plain copy program (scissored to the frame
// around the layers' bounds): a layer costs its texture fetch and blend only
// near its own box, not across the whole frame. Main thread; uniforms and
// drawing on the context queue.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camera/filters/VXFilterSceneShaders.h"
#include "camera/filters/VXFilterTexture6.h"
#include "platform/gl/GlObject.h"

namespace pix {
class GLProgram;
class PixPicture;
}

namespace camera {

class VXFilterSceneLayers : public VXFilterTexture6 {
 public:
  static constexpr int kMaxLayers = kInputCount - 1;

  // One layer per blend-mode name, at most kMaxLayers; none only with a
  // `look`.
  explicit VXFilterSceneLayers(const std::vector<std::string>& blendModes,
                               std::shared_ptr<VXFilterTexture6> look = nullptr);
  ~VXFilterSceneLayers() override;

  // How a blend-mode name is drawn: "Color" and "color" take the colour
  // mode, the names with a blend map the map, every other name the plain one.
  static VXSceneLayerBlend blendForMode(const std::string& name);

  // Places layer `layer` (0-based); asynchronous on the context queue.
  void setCenter(int layer, pix::PixPoint center, float scaleX, float scaleY, float angle, float proportion);
  // Releases the blend maps.
  void resetResource();

  size_t layerCount() const { return layers_.size(); }
  VXSceneLayerBlend layerBlend(size_t layer) const { return layers_.at(layer).blend; }
  // The blend map of a map layer, null for the other modes.
  const std::shared_ptr<pix::PixPicture>& blendPicture(size_t layer) const { return layers_.at(layer).blendPicture; }
  const std::shared_ptr<VXFilterTexture6>& look() const { return look_; }

 protected:
  void bindAdditionalInputs() override;
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;

 private:
  // A layer's reach in frame fractions (x right, y up the framebuffer);
  // the whole frame until the layer is placed.
  struct Reach {
    float left = 0, bottom = 0, right = 1, top = 1;
  };
  static Reach reachOf(pix::PixPoint center, float scaleX, float scaleY, float angle, float proportion);
  // A layer's placement as its uniforms hold it.
  struct Placed {
    pix::PixPoint center{0, 0};
    float scaleWidth = 0, scaleHeight = 0, angle = 0, proportion = 0;
  };
  // A program drawing some of the layers only, and its uniforms (-1 for
  // a blend map the layer does not have).
  struct SubsetLayer {
    size_t index;
    GLint sampler, blendMap, center, rotate, scaleWidth, scaleHeight, proportion;
  };
  struct Subset {
    std::shared_ptr<pix::GLProgram> program;
    GLint inputUniform = -1;
    std::vector<SubsetLayer> layers;
  };
  // Makes current the program of the layers in the bit set `layers` (the
  // copy for none, never all), with its samplers and placements set.
  void useSubsetProgram(unsigned layers);
  // Each layer's reach in pixels (x0, y0, x1, y1), with a margin; empty for
  // a layer off the frame.
  std::vector<std::array<int, 4>> layerBoxes(int width, int height) const;
  // Binds the framebuffer the layers draw into before a look reads them,
  // made at the pass's size on first use.
  void useLayersFramebuffer(int width, int height);

  struct Layer {
    VXSceneLayerBlend blend = VXSceneLayerBlend::Plain;
    std::shared_ptr<pix::PixPicture> blendPicture;
    GLuint blendMapTexture = 0;
    GLint blendMapUniform = -1;
    GLint centerUniform = -1, rotateUniform = -1, scaleWidthUniform = -1, scaleHeightUniform = -1,
          proportionUniform = -1;
  };
  std::vector<Layer> layers_;
  std::shared_ptr<VXFilterTexture6> look_;
  GLint lookTextureUniform_ = -1;
  // Copies input 0 where no layer reaches; null for a pass without layers.
  std::shared_ptr<pix::GLProgram> copyProgram_;
  GLint copyInputUniform_ = -1;
  // One per layer, and the programs by layer bit set; context queue only.
  std::vector<Reach> reaches_;
  std::vector<Placed> placed_;
  std::map<unsigned, Subset> subsets_;
  // With layers and a look: the look's program, and the layers' 8-bit
  // result it reads where a layer reaches; context queue only.
  std::shared_ptr<pix::GLProgram> lookProgram_;
  GLint lookInputUniform_ = -1, lookProgramTextureUniform_ = -1;
  plat::GlFramebuffer layersFramebuffer_;
  plat::GlTexture layersTexture_;
  std::array<int, 2> layersSize_{0, 0};
};

}  // namespace camera
