#pragma once
// Base of every image filter: a source and a target with one shader program
// (shared through the context's cache) and one framebuffer with its output
// texture. Each incoming frame is drawn as a full-frame quad through the
// program, then passed on to the filter's own targets. Rendering, framebuffer
// work and read-back run on the context queue; uniform setters return at once
// and take effect in queue order.
#include <map>
#include <string>
#include <vector>

#include "pix/PixOutput.h"
#include "platform/gl/GlObject.h"

namespace pix {

class GLProgram;

extern const char* const kPixVertexShaderString;
extern const char* const kPixPassthroughFragmentShaderString;
// Draws the input with red and blue exchanged (for BGRA read-backs).
extern const char* const kPixColorSwizzlingFragmentShaderString;

class PixFilter : public PixOutput, public PixInput {
 public:
  // Pass-through filter.
  PixFilter();
  explicit PixFilter(const std::string& fragmentShader);
  // `attributes` are added in order before the first link of the program;
  // filters with more inputs extend the default pair.
  PixFilter(const std::string& vertexShader, const std::string& fragmentShader,
            const std::vector<std::string>& attributes = {"position", "inputTextureCoordinate"});
  static std::shared_ptr<PixFilter> fromFragmentShaderFile(const std::string& name);
  ~PixFilter() override;

  virtual void setupFilterForSize(PixSize) {}

  // PixInput
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  int nextAvailableTextureIndex() override { return 0; }
  void setInputTexture(GLuint texture, int textureIndex) override;
  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  void setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) override;
  PixSize maximumOutputSize() override { return {}; }
  void endProcessing() override;
  void conserveMemoryForNextFrame() override;
  bool wantsMonochromeInput() override { return false; }
  void setCurrentlyReceivingMonochromeInput(bool value) override { currentlyReceivingMonochromeInput_ = value; }
  bool shouldIgnoreUpdatesToThisTarget() override { return PixOutput::shouldIgnoreUpdatesToThisTarget(); }
  bool enabled() override { return PixOutput::enabled(); }

  virtual void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                           GLuint sourceTexture);
  // Whether a draw with these vertices and coordinates maps every output
  // pixel onto one input texel centre (same size, whole frame, plain rotation).
  bool drawsOneToOne(const GLfloat* vertices, const GLfloat* textureCoordinates) {
    return drawsOneToOne(vertices, textureCoordinates, samplesInputAtTexelCentres_);
  }
  // The same for a program that `samplesTexelCentres` or not.
  bool drawsOneToOne(const GLfloat* vertices, const GLfloat* textureCoordinates, bool samplesTexelCentres);
  virtual void informTargetsAboutNewFrameAtTime(const plat::MediaTime& frameTime);
  virtual void releaseInputTexturesIfNeeded();
  // The texture-coordinate row for a rotation mode (filter table).
  static const GLfloat* textureCoordinatesForRotation(PixRotationMode mode);
  // The table a frame of this filter uses; subclasses may supply their own.
  virtual const GLfloat* coordinatesForRotation(PixRotationMode mode) const {
    return textureCoordinatesForRotation(mode);
  }
  virtual PixSize rotatedSize(PixSize size, int textureIndex) const;
  static PixPoint rotatedPoint(PixPoint point, PixRotationMode rotation);
  virtual PixSize outputFrameSize() const { return inputTextureSize_; }
  virtual PixSize sizeOfFBO();

  virtual void createFilterFBOofSize(PixSize size);
  virtual void destroyFilterFBO();
  virtual void setFilterFBO();
  virtual void setOutputFBO() { setFilterFBO(); }
  virtual void recreateFilterFBO();
  void deleteOutputTexture() override;
  void cleanupOutputImage() override;
  void prepareForImageCapture() override;
  bool preventRendering() const { return preventRendering_; }
  void setPreventRendering(bool value) { preventRendering_ = value; }

  void forceProcessingAtSize(PixSize size) override;
  void forceProcessingAtSizeRespectingAspectRatio(PixSize size) override;

  void setBackgroundColor(float red, float green, float blue, float alpha);

  // Uniform setters: asynchronous on the context queue; the value is stored
  // and replayed before every draw of this filter.
  using UniformBlock = std::function<void()>;
  virtual void setAndExecuteUniformStateCallbackAtIndex(GLint uniform, GLProgram* program, UniformBlock block);
  virtual void setUniformsForProgramAtIndex(unsigned programIndex);
  void setMatrix3f(const PixMatrix3x3& matrix, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setMatrix4f(const PixMatrix4x4& matrix, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setFloat(float value, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setPoint(PixPoint point, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setSize(PixSize size, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setVec3(const PixVector3& vector, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setVec4(const PixVector4& vector, GLint uniform, const std::shared_ptr<GLProgram>& program);
  // Copies the caller's values: the array need not outlive the call.
  void setFloatArray(const GLfloat* values, GLsizei length, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setInteger(GLint value, GLint uniform, const std::shared_ptr<GLProgram>& program);
  void setInteger(GLint value, const std::string& uniformName);
  void setFloat(float value, const std::string& uniformName);
  void setSize(PixSize size, const std::string& uniformName);
  void setPoint(PixPoint point, const std::string& uniformName);
  void setFloatVec3(const PixVector3& vector, const std::string& uniformName);
  void setFloatVec4(const PixVector4& vector, const std::string& uniformName);
  void setFloatArray(const GLfloat* values, GLsizei length, const std::string& uniformName);

  std::shared_ptr<PixImage> newCGImageFromCurrentlyProcessedOutputWithOrientation(
      PixImageOrientation orientation) override;

  const std::shared_ptr<GLProgram>& filterProgram() const { return filterProgram_; }
  // Read on the context queue (callable from any thread).
  GLuint filterFramebuffer() const;
  PixRotationMode inputRotation() const { return inputRotation_; }
  PixSize inputTextureSize() const { return inputTextureSize_; }
  bool currentlyReceivingMonochromeInput() const { return currentlyReceivingMonochromeInput_; }

  // Gives `texture` storage at `size` in the options' format and attaches it
  // as colour attachment 0 of the bound framebuffer; stops at an assertion
  // when the framebuffer is then incomplete. On the context queue.
  static void attachTextureStorage(GLuint texture, PixSize size, const PixTextureOptions& options);

  static const GLfloat kImageVertices[8];
  // Whether a quad covers the whole frame. Nothing in the pipeline blends, so
  // such a draw writes every pixel and needs no clear before it.
  static bool coversWholeFrame(const GLfloat* vertices);

 protected:
  // Links (first user) or looks up a cached program; stops at an assertion
  // when linking fails. Runs on the context queue.
  static std::shared_ptr<GLProgram> linkedProgram(const std::string& vertexShader, const std::string& fragmentShader,
                                                  const std::vector<std::string>& attributes);
  // Binds inputs beyond the first before the draw; multi-input filters add theirs.
  virtual void bindAdditionalInputs() {}
  // Attaches `texture` as colour attachment 0 of the bound framebuffer,
  // allocating its storage at `size`, and tells the targets about it.
  void attachOutputStorage(GLuint texture, PixSize size);

  std::shared_ptr<GLProgram> filterProgram_;
  GLint filterPositionAttribute_ = -1;
  GLint filterTextureCoordinateAttribute_ = -1;
  GLint filterInputTextureUniform_ = -1;
  GLuint filterSourceTexture_ = 0;
  plat::GlFramebuffer filterFramebuffer_;
  float backgroundColorRed_ = 0, backgroundColorGreen_ = 0, backgroundColorBlue_ = 0, backgroundColorAlpha_ = 0;
  PixRotationMode inputRotation_ = PixRotationNone;
  bool preparedToCaptureImage_ = false;
  bool preventRendering_ = false;
  bool currentlyReceivingMonochromeInput_ = false;
  bool isEndProcessing_ = false;
  std::map<GLint, UniformBlock> uniformStateRestorationBlocks_;
  // Set by filters whose shader reads the input only at texel centres (the
  // fragment's own, or whole texels away from it); at 1:1 they sample with
  // nearest filtering (same result, cheaper). Filters that sample between
  // texels leave it false.
  bool samplesInputAtTexelCentres_ = false;
  // The incoming size after rotation, whatever size processing is forced to.
  PixSize rotatedInputSize_;
};

}  // namespace pix
