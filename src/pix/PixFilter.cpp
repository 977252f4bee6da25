/*
 * The basic single-input filter. It links its program on the context queue when it is built, draws
 * its input texture through that program into a framebuffer-backed output texture, and then passes
 * its output size and the new frame to each target. The framebuffer is made lazily at the first
 * draw, at sizeOfFBO(), and rebuilt when the rotated input size changes. Uniform setters queue
 * small blocks on the context queue; each block is stored by uniform location and replayed before
 * every draw, so the values survive other filters setting the same cached program. Read-back reads
 * the output framebuffer synchronously on the queue.
 */
#include "pix/PixFilter.h"

#include <algorithm>
#include <cstring>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixImage.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/ScopedNearestSampling.h"
#include "platform/gl/TextureUpload.h"

namespace pix {

// Passes positions through unchanged and forwards only the xy of the texture coordinate.
const char* const kPixVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; varying vec2 textureCoordinate; void main() { "
    "gl_Position = position; textureCoordinate = inputTextureCoordinate.xy; }";

// The .bgra swizzle swaps the red and blue channels and keeps green and alpha.
const char* const kPixColorSwizzlingFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; void main() { gl_FragColor = "
    "texture2D(inputImageTexture, textureCoordinate).bgra; }";
const char* const kPixPassthroughFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; void main() { gl_FragColor = "
    "texture2D(inputImageTexture, textureCoordinate); }";

// The four clip-space corners in the order bottom-left, bottom-right, top-left, top-right; a
// vertex array equal to this one covers the whole output.
const GLfloat PixFilter::kImageVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

namespace {
// Indexed by PixRotationMode 0 to 7. Each row gives the texture (s, t) for the four corners of
// kImageVertices in the same order, so row 0 maps the picture straight across and the other rows
// rotate or mirror it.
const GLfloat kRotationCoordinates[8][8] = {
    {0, 0, 1, 0, 0, 1, 1, 1},  // none
    {1, 0, 1, 1, 0, 0, 0, 1},  // left
    {0, 1, 0, 0, 1, 1, 1, 0},  // right
    {0, 1, 1, 1, 0, 0, 1, 0},  // flip vertical
    {1, 0, 0, 0, 1, 1, 0, 1},  // flip horizontal
    {0, 0, 0, 1, 1, 0, 1, 1},  // right, flip vertical
    {1, 1, 1, 0, 0, 1, 0, 0},  // right, flip horizontal
    {1, 1, 0, 1, 1, 0, 0, 0},  // 180
};
}  // namespace

std::shared_ptr<GLProgram> PixFilter::linkedProgram(const std::string& vertexShader, const std::string& fragmentShader,
                                                    const std::vector<std::string>& attributes) {
  auto program = PixContext::sharedImageProcessingContext().programForVertexShaderString(vertexShader, fragmentShader);
  // The program comes from a cache shared by every filter with the same sources, so only its first
  // user adds attributes and links it; attribute lists from later users are not applied.
  if (!program->initialized()) {
    for (const auto& name : attributes) program->addAttribute(name);
    program->linkOrAbort();
  }
  return program;
}

PixFilter::PixFilter() : PixFilter(kPixVertexShaderString, kPixPassthroughFragmentShaderString) {
  // Set only by this default constructor, which uses the passthrough shader; the other
  // constructors leave the flag alone.
  samplesInputAtTexelCentres_ = true;
}

PixFilter::PixFilter(const std::string& fragmentShader) : PixFilter(kPixVertexShaderString, fragmentShader) {}

PixFilter::PixFilter(const std::string& vertexShader, const std::string& fragmentShader,
                     const std::vector<std::string>& attributes) {
  // Synchronous, so the program and its attribute and uniform locations are ready when the
  // constructor returns; the attribute arrays are enabled while this program is active.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    filterProgram_ = linkedProgram(vertexShader, fragmentShader, attributes);
    filterPositionAttribute_ = static_cast<GLint>(filterProgram_->attributeIndex("position"));
    filterTextureCoordinateAttribute_ = static_cast<GLint>(filterProgram_->attributeIndex("inputTextureCoordinate"));
    filterInputTextureUniform_ = filterProgram_->uniformIndex("inputImageTexture");
    PixContext::setActiveShaderProgram(filterProgram_);
    glEnableVertexAttribArray(static_cast<GLuint>(filterPositionAttribute_));
    glEnableVertexAttribArray(static_cast<GLuint>(filterTextureCoordinateAttribute_));
  });
}

std::shared_ptr<PixFilter> PixFilter::fromFragmentShaderFile(const std::string& name) {
  auto source = GLProgram::shaderResource(name, "fsh");
  // A missing resource yields an empty fragment source, which goes to the normal constructor.
  return std::make_shared<PixFilter>(source.value_or(""));
}

// destroyFilterFBO returns early when there is no framebuffer, but the dispatch around it still
// makes the trip through the queue.
PixFilter::~PixFilter() {
  // Also waits for uniform blocks still queued for this filter.
  dispatchSyncOnContextQueue([&] { PixFilter::destroyFilterFBO(); });
}

// --- frames -----------------------------------------------------------------

void PixFilter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int) {
  // The output's retain count starts at the number of attached targets for this frame.
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  // Draws the full-frame quad with the coordinates for the current input rotation, then tells the
  // targets.
  const GLfloat* coordinates = coordinatesForRotation(inputRotation_);
  renderToTextureWithVertices(kImageVertices, coordinates, filterSourceTexture_);
  informTargetsAboutNewFrameAtTime(frameTime);
}

void PixFilter::setInputTexture(GLuint texture, int) { filterSourceTexture_ = texture; }

void PixFilter::setInputSize(PixSize size, int textureIndex) {
  // While rendering is held back, neither the recorded sizes nor the framebuffer change.
  if (preventRendering_) return;
  // Recorded even under a forced size, because drawsOneToOne compares the framebuffer against the
  // real rotated input.
  rotatedInputSize_ = rotatedSize(size, textureIndex);
  if (overrideInputSize_) {
    // A fixed size from forceProcessingAtSize has no forced maximum, so the stored size is kept;
    // otherwise the input is fitted inside the forced maximum.
    if (forcedMaximumSize_.isZero()) return;
    inputTextureSize_ = aspectFitSize(size, forcedMaximumSize_);
    return;
  }
  PixSize rotated = rotatedSize(size, textureIndex);
  // A zero size is stored without a rebuild. A changed non-zero size rebuilds the framebuffer; for
  // example, 1280 x 720 under a quarter turn is stored as 720 x 1280.
  if (rotated.isZero()) {
    inputTextureSize_ = rotated;
  } else if (!(rotated == inputTextureSize_)) {
    inputTextureSize_ = rotated;
    recreateFilterFBO();
  }
}

void PixFilter::setInputRotation(PixRotationMode rotation, int) { inputRotation_ = rotation; }

void PixFilter::setTextureDelegate(PixTextureDelegate* delegate, int) { firstTextureDelegate_ = delegate; }

void PixFilter::endProcessing() {
  // The flag lets the end notice pass through this filter only once, even when it arrives again by
  // another path.
  if (isEndProcessing_) return;
  isEndProcessing_ = true;
  for (auto& target : targets_) target->endProcessing();
}

void PixFilter::conserveMemoryForNextFrame() {
  // Filters at a forced size keep their textures.
  if (overrideInputSize_) return;
  PixOutput::conserveMemoryForNextFrame();
}

void PixFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                            GLuint sourceTexture) {
  if (preventRendering_) return;
  // The program is made active before the uniforms are replayed, because glUniform calls act on
  // the active program.
  PixContext::setActiveShaderProgram(filterProgram_);
  setFilterFBO();
  setUniformsForProgramAtIndex(0);
  // A full-frame quad writes every pixel, so clearing to the background colour is needed only for
  // smaller quads.
  if (!coversWholeFrame(vertices)) {
    glClearColor(backgroundColorRed_, backgroundColorGreen_, backgroundColorBlue_, backgroundColorAlpha_);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The first input always uses texture unit 2, which matches the sampler value set just below.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, sourceTexture);
  // Nearest sampling is requested when each output pixel maps to exactly one input texel; the
  // guard lasts until the end of this method, after the draw.
  plat::ScopedNearestSampling nearest(sourceTexture, drawsOneToOne(vertices, textureCoordinates));
  glUniform1i(filterInputTextureUniform_, 2);
  // Called after the first input is bound and before the draw.
  bindAdditionalInputs();
  plat::drawQuad(filterPositionAttribute_, vertices, filterTextureCoordinateAttribute_, textureCoordinates);
}

bool PixFilter::drawsOneToOne(const GLfloat* vertices, const GLfloat* textureCoordinates, bool samplesTexelCentres) {
  // Example: a 1920 x 1080 input with no rotation, a full-frame quad, a 1920 x 1080 framebuffer
  // and the plain row-0 coordinates gives true. A maximum output size that shrinks the framebuffer
  // to 960 x 540 gives false.
  if (!samplesTexelCentres || !coversWholeFrame(vertices)) return false;
  if (rotatedInputSize_.isZero() || !(sizeOfFBO() == rotatedInputSize_)) return false;
  const GLfloat* plain = textureCoordinatesForRotation(inputRotation_);
  return std::equal(textureCoordinates, textureCoordinates + 8, plain);
}

bool PixFilter::coversWholeFrame(const GLfloat* vertices) {
  return std::equal(vertices, vertices + 8, kImageVertices);
}

void PixFilter::informTargetsAboutNewFrameAtTime(const plat::MediaTime& frameTime) {
  // The completion block runs before any target sees the frame.
  if (frameProcessingCompletionBlock_) frameProcessingCompletionBlock_(this, frameTime);
  releaseInputTexturesIfNeeded();
  // A target may detach others while it renders; walk a copy.
  auto targets = targets_;
  auto indices = targetTextureIndices_;
  for (size_t i = 0; i < targets.size(); ++i) {
    PixInput* target = targets[i].get();
    // The ignored target stays attached; it just gets no size or frame here.
    if (target == targetToIgnoreForUpdates_) continue;
    // Each target gets the size before its frame, so a filter target can rebuild its framebuffer
    // before it draws.
    target->setInputSize(outputFrameSize(), indices[i]);
    target->newFrameReadyAtTime(frameTime, indices[i]);
  }
}

void PixFilter::releaseInputTexturesIfNeeded() {
  // The delegate hears once per conserve request, because the flag is cleared afterwards.
  if (!shouldConserveMemoryForNextFrame_) return;
  if (firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
  shouldConserveMemoryForNextFrame_ = false;
}

const GLfloat* PixFilter::textureCoordinatesForRotation(PixRotationMode mode) {
  // A mode outside 0 to 7 would index past the eight table rows.
  VX_ASSERT(mode >= 0 && mode <= 7, "PixFilter::textureCoordinatesForRotation: invalid rotation mode");
  return kRotationCoordinates[mode];
}

PixSize PixFilter::rotatedSize(PixSize size, int) const {
  // Quarter turns swap width and height; flips and 180 keep them.
  if (isQuarterTurn(inputRotation_)) return {size.height, size.width};
  return size;
}

PixPoint PixFilter::rotatedPoint(PixPoint p, PixRotationMode rotation) {
  // Maps a normalized point through a rotation; for example, Left sends (0.2, 0.1) to (0.9, 0.2).
  switch (rotation) {
    case PixRotationNone: return p;
    case PixRotationLeft: return {1.0f - p.y, p.x};
    case PixRotationRight: return {p.y, 1.0f - p.x};
    case PixRotationFlipVertical: return {p.x, 1.0f - p.y};
    case PixRotationFlipHorizontal: return {1.0f - p.x, p.y};
    case PixRotationRightFlipVertical: return {p.y, p.x};
    case PixRotationRightFlipHorizontal: return {1.0f - p.y, 1.0f - p.x};
    case PixRotation180: return {1.0f - p.x, 1.0f - p.y};
  }
  return p;
}

PixSize PixFilter::sizeOfFBO() {
  PixSize maximum = maximumOutputSize();
  // Only widths are compared. With an input of 1280 x 720, a maximum of 640 x 480 gives 640 x 480,
  // while a zero maximum or one wider than 1280 gives the input size.
  if (maximum.isZero() || maximum.width > inputTextureSize_.width) return inputTextureSize_;
  return maximum;
}

// --- framebuffer --------------------------------------------------------------

void PixFilter::attachTextureStorage(GLuint texture, PixSize size, const PixTextureOptions& options) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // Storage is allocated with no data, so its contents are undefined until the first draw.
  plat::texImage2D(options.internalFormat, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                   options.format, options.type, nullptr);
  // Attaches level 0 to whichever framebuffer is bound, so callers bind theirs first.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    plat::assertionFailed(plat::format("Incomplete filter FBO: %d", static_cast<int>(status)));
  // Leaves no texture bound on the active unit.
  glBindTexture(GL_TEXTURE_2D, 0);
}

void PixFilter::attachOutputStorage(GLuint texture, PixSize size) {
  attachTextureStorage(texture, size, outputTextureOptions_);
  // Targets are told about the texture only after its storage is attached.
  notifyTargetsAboutNewOutputTexture();
}

void PixFilter::createFilterFBOofSize(PixSize size) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // The set-up binds happen on unit 1, leaving whatever is bound on unit 2, the input unit,
    // untouched.
    glActiveTexture(GL_TEXTURE1);
    filterFramebuffer_ = plat::GlFramebuffer::make();
    // Bound before the storage is attached, because attachTextureStorage attaches to the bound
    // framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
    initializeOutputTextureIfNeeded();
    attachOutputStorage(outputTexture_.get(), size);
  });
}

void PixFilter::destroyFilterFBO() {
  // Returns without a trip through the queue when no framebuffer exists.
  if (!filterFramebuffer_) return;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    filterFramebuffer_.reset();
  });
}

GLuint PixFilter::filterFramebuffer() const {
  GLuint name = 0;
  // Read on the queue, so the read is ordered after queued work that creates or drops the
  // framebuffer.
  dispatchSyncOnContextQueue([&] { name = filterFramebuffer_.get(); });
  return name;
}

void PixFilter::setFilterFBO() {
  // Built on first use at sizeOfFBO(); setupFilterForSize runs only when a new framebuffer is
  // made.
  if (!filterFramebuffer_) {
    PixSize size = sizeOfFBO();
    createFilterFBOofSize(size);
    setupFilterForSize(size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
  PixSize size = sizeOfFBO();
  // The viewport is set on every bind, because framebuffers drawn in between may set their own.
  glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
}

void PixFilter::recreateFilterFBO() {
  // Without a framebuffer nothing is rebuilt; the next draw creates one at the new size.
  if (!filterFramebuffer_) return;
  destroyFilterFBO();
  deleteOutputTexture();
  // The framebuffer and the output texture were both dropped just above, so this creates both at
  // the new size.
  setFilterFBO();
}

void PixFilter::deleteOutputTexture() { PixOutput::deleteOutputTexture(); }

void PixFilter::cleanupOutputImage() {
  destroyFilterFBO();
  deleteOutputTexture();
}

void PixFilter::prepareForImageCapture() {
  // Without fast texture upload the output already lives in a plain texture,
  // so there is nothing to switch.
  if (preparedToCaptureImage_) return;
  preparedToCaptureImage_ = true;
}

void PixFilter::forceProcessingAtSize(PixSize size) {
  if (!size.isZero()) {
    // A fixed size clears any forced maximum, so setInputSize keeps it instead of fitting the
    // input.
    overrideInputSize_ = true;
    inputTextureSize_ = size;
    forcedMaximumSize_ = {};
  } else {
    // With a zero size the filter follows its input again; the stored size is replaced at the next
    // setInputSize.
    overrideInputSize_ = false;
  }
  // Dropping the framebuffers of this filter and of each directly attached filter makes their next
  // draw build new ones at the new size.
  destroyFilterFBO();
  for (auto& target : targets_)
    if (auto* filter = dynamic_cast<PixFilter*>(target.get())) filter->destroyFilterFBO();
}

void PixFilter::forceProcessingAtSizeRespectingAspectRatio(PixSize size) {
  if (!size.isZero()) {
    overrideInputSize_ = true;
    // Only the maximum is stored here; the fitted size is worked out at the next setInputSize.
    forcedMaximumSize_ = size;
  } else {
    overrideInputSize_ = false;
    inputTextureSize_ = {};
    forcedMaximumSize_ = {};
  }
  destroyFilterFBO();
  for (auto& target : targets_)
    if (auto* filter = dynamic_cast<PixFilter*>(target.get())) filter->destroyFilterFBO();
}

void PixFilter::setBackgroundColor(float red, float green, float blue, float alpha) {
  backgroundColorRed_ = red;
  backgroundColorGreen_ = green;
  backgroundColorBlue_ = blue;
  backgroundColorAlpha_ = alpha;
}

// --- uniforms -----------------------------------------------------------------

void PixFilter::setAndExecuteUniformStateCallbackAtIndex(GLint uniform, GLProgram*, UniformBlock block) {
  // Keyed by uniform location, so a later value for the same location replaces the earlier block;
  // the block also runs now, on the active program.
  uniformStateRestorationBlocks_[uniform] = block;
  block();
}

void PixFilter::setUniformsForProgramAtIndex(unsigned) {
  // Replays every stored value before a draw, restoring them even if another filter sharing the
  // cached program has set other values since.
  for (auto& entry : uniformStateRestorationBlocks_) entry.second();
}

namespace {
template <typename Setter>
void setUniformAsync(PixFilter* filter, const std::shared_ptr<GLProgram>& program, GLint uniform, Setter setter) {
  // The filter is captured as a raw pointer and the program by shared pointer, which keeps the
  // program alive until the block runs.
  dispatchAsyncOnContextQueue([filter, program, uniform, setter] {
    // Activating the program first makes the glUniform call inside the setter land on it.
    PixContext::setActiveShaderProgram(program);
    filter->setAndExecuteUniformStateCallbackAtIndex(uniform, program.get(), setter);
  });
}
}  // namespace

void PixFilter::setMatrix3f(const PixMatrix3x3& matrix, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  std::array<GLfloat, 9> values;
  // Copied now, so the caller's matrix may change before the queued block runs; GL_FALSE passes
  // the floats as laid out, read column by column.
  std::memcpy(values.data(), &matrix, sizeof(values));
  setUniformAsync(this, program, uniform, [uniform, values] { glUniformMatrix3fv(uniform, 1, GL_FALSE, values.data()); });
}

void PixFilter::setMatrix4f(const PixMatrix4x4& matrix, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  std::array<GLfloat, 16> values;
  std::memcpy(values.data(), &matrix, sizeof(values));
  setUniformAsync(this, program, uniform,
                  [uniform, values] { glUniformMatrix4fv(uniform, 1, GL_FALSE, values.data()); });
}

void PixFilter::setFloat(float value, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  setUniformAsync(this, program, uniform, [uniform, value] { glUniform1f(uniform, value); });
}

void PixFilter::setPoint(PixPoint point, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  std::array<GLfloat, 2> values{point.x, point.y};
  setUniformAsync(this, program, uniform, [uniform, values] { glUniform2fv(uniform, 1, values.data()); });
}

void PixFilter::setSize(PixSize size, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  std::array<GLfloat, 2> values{size.width, size.height};
  setUniformAsync(this, program, uniform, [uniform, values] { glUniform2fv(uniform, 1, values.data()); });
}

void PixFilter::setVec3(const PixVector3& vector, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  std::array<GLfloat, 3> values{vector.one, vector.two, vector.three};
  setUniformAsync(this, program, uniform, [uniform, values] { glUniform3fv(uniform, 1, values.data()); });
}

void PixFilter::setVec4(const PixVector4& vector, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  std::array<GLfloat, 4> values{vector.one, vector.two, vector.three, vector.four};
  setUniformAsync(this, program, uniform, [uniform, values] { glUniform4fv(uniform, 1, values.data()); });
}

void PixFilter::setFloatArray(const GLfloat* values, GLsizei length, GLint uniform,
                              const std::shared_ptr<GLProgram>& program) {
  // Copied now, so the caller's array may go away as soon as this returns.
  auto copy = std::make_shared<std::vector<GLfloat>>(values, values + (length > 0 ? length : 0));
  // A negative length gives an empty copy; the shared pointer keeps a single copy of the array
  // however often the block is copied.
  setUniformAsync(this, program, uniform, [uniform, copy] {
    glUniform1fv(uniform, static_cast<GLsizei>(copy->size()), copy->data());
  });
}

void PixFilter::setInteger(GLint value, GLint uniform, const std::shared_ptr<GLProgram>& program) {
  setUniformAsync(this, program, uniform, [uniform, value] { glUniform1i(uniform, value); });
}

namespace {
// Looks the location up on the context queue; if the lookup gives -1, GL ignores uniform calls at
// that location.
GLint uniformNamed(const std::shared_ptr<GLProgram>& program, const std::string& name) {
  GLint location = -1;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    location = program->uniformIndex(name);
  });
  return location;
}
}  // namespace

void PixFilter::setInteger(GLint value, const std::string& name) {
  // The named setters all target this filter's own program.
  setInteger(value, uniformNamed(filterProgram_, name), filterProgram_);
}
void PixFilter::setFloat(float value, const std::string& name) {
  setFloat(value, uniformNamed(filterProgram_, name), filterProgram_);
}
void PixFilter::setSize(PixSize size, const std::string& name) {
  setSize(size, uniformNamed(filterProgram_, name), filterProgram_);
}
void PixFilter::setPoint(PixPoint point, const std::string& name) {
  setPoint(point, uniformNamed(filterProgram_, name), filterProgram_);
}
void PixFilter::setFloatVec3(const PixVector3& vector, const std::string& name) {
  setVec3(vector, uniformNamed(filterProgram_, name), filterProgram_);
}
void PixFilter::setFloatVec4(const PixVector4& vector, const std::string& name) {
  setVec4(vector, uniformNamed(filterProgram_, name), filterProgram_);
}
void PixFilter::setFloatArray(const GLfloat* values, GLsizei length, const std::string& name) {
  setFloatArray(values, length, uniformNamed(filterProgram_, name), filterProgram_);
}

// --- read-back ----------------------------------------------------------------

std::shared_ptr<PixImage> PixFilter::newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation) {
  // Only 8-bit RGBA output can be read into a PixImage this way.
  VX_ASSERT(outputTextureOptions_.internalFormat == GL_RGBA,
            "For conversion to a CGImage the output texture format for this filter must be GL_RGBA.");
  VX_ASSERT(outputTextureOptions_.type == GL_UNSIGNED_BYTE,
            "For conversion to a CGImage the type of the output texture of this filter must be GL_UNSIGNED_BYTE.");
  std::shared_ptr<PixImage> image;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // An empty output size leaves the returned image null.
    PixSize size = sizeOfFBO();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0) return;
    // Binds the output framebuffer before reading. Rows arrive in GL order, bottom row first, and
    // the orientation argument is not used.
    setOutputFBO();
    image = std::make_shared<PixImage>(width, height);
    // Pack alignment 4 adds no padding, because RGBA rows are always a multiple of 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image->data());
  });
  return image;
}

}  // namespace pix
