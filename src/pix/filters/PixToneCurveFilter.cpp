/*
 * Turns control points into four 256-entry offset curves and bakes them into a 256 x 1 RGBA lookup
 * that the shader samples once per channel. Each setter stores its points, rebuilds the curve
 * through getPreparedSplineCurve (sort, scale to 0..255, natural cubic spline, sample every level)
 * and then calls updateToneCurveTexture. The texture and its byte buffer are created on the first
 * update and released in the destructor, both on the context queue. The setPointsWithACV* loaders
 * change nothing when they fail, while the create functions fall back to a filter with no curves.
 */
#include "pix/filters/PixToneCurveFilter.h"

#include <algorithm>
#include <cmath>

#include "pix/PixContext.h"
#include "pix/filters/PixACVFile.h"
#include "pix/filters/PixUniformLookup.h"
#include "platform/gl/TextureUpload.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"

namespace pix {

namespace {

const char* const kToneCurveFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D toneCurveTexture;
void main() {
  lowp vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  lowp float redCurveValue = texture2D(toneCurveTexture, vec2(textureColor.r, 0.0)).r;
  lowp float greenCurveValue = texture2D(toneCurveTexture, vec2(textureColor.g, 0.0)).g;
  lowp float blueCurveValue = texture2D(toneCurveTexture, vec2(textureColor.b, 0.0)).b;
  gl_FragColor = vec4(redCurveValue, greenCurveValue, blueCurveValue, textureColor.a);
}
)";

// Three collinear points on the diagonal: the spline is y = x, so every curve entry is an offset
// of 0.
const PixToneCurveFilter::Points kIdentityPoints = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};

// Resolves "name.acv" in the main bundle; a missing resource becomes an ACV-domain empty error
// before any read is tried.
plat::Result<std::string> resourceData(const std::string& name) {
  const auto path = plat::Bundle::main().pathForResource(name, "acv");
  if (path.empty())
    return plat::Error::withDescription(kPixACVFileErrorDomain, PixACVFileErrorEmpty, "no such curve file: " + name);
  return plat::readFile(path);
}

}  // namespace

// The uniform is looked up first, then identity points and curves are set, and one upload makes
// the filter usable straight away.
PixToneCurveFilter::PixToneCurveFilter() : PixFilter(kToneCurveFilterFragmentShader) {
  toneCurveTextureUniform_ = uniformLocation(filterProgram_, "toneCurveTexture");
  rgbCompositeControlPoints_ = redControlPoints_ = greenControlPoints_ = blueControlPoints_ = kIdentityPoints;
  rgbCompositeCurve_ = redCurve_ = greenCurve_ = blueCurve_ = getPreparedSplineCurve(kIdentityPoints);
  updateToneCurveTexture();
}

std::shared_ptr<PixToneCurveFilter> PixToneCurveFilter::createWithACVData(const std::string& data) {
  auto filter = std::make_shared<PixToneCurveFilter>();
  auto file = PixACVFile::parse(data);
  if (file) {
    filter->setPointsWithACVFile(*file);
  } else {
    // As the reader left no curves, the filter keeps none either.
    filter->rgbCompositeControlPoints_.clear();
    filter->redControlPoints_.clear();
    filter->greenControlPoints_.clear();
    filter->blueControlPoints_.clear();
    filter->rgbCompositeCurve_ = filter->redCurve_ = filter->greenCurve_ = filter->blueCurve_ = std::nullopt;
  }
  return filter;
}

std::shared_ptr<PixToneCurveFilter> PixToneCurveFilter::createWithACVURL(const std::string& path) {
  auto data = plat::readFile(path);
  // A read failure is not reported here; the filter is built from empty data instead.
  return createWithACVData(data ? *data : std::string());
}

std::shared_ptr<PixToneCurveFilter> PixToneCurveFilter::createWithACV(const std::string& name) {
  auto data = resourceData(name);
  return createWithACVData(data ? *data : std::string());
}

// Releases the texture on the context queue with the processing context current, the same place it
// was created.
PixToneCurveFilter::~PixToneCurveFilter() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    toneCurveTexture_.reset();
  });
}

// Any read or parse error returns before setPointsWithACVFile, so the existing curves and texture
// stay as they were.
plat::Result<void> PixToneCurveFilter::setPointsWithACV(const std::string& name) {
  auto data = VX_TRY(resourceData(name));
  auto file = VX_TRY(PixACVFile::parse(data));
  setPointsWithACVFile(file);
  return {};
}

plat::Result<void> PixToneCurveFilter::setPointsWithACVURL(const std::string& path) {
  auto data = VX_TRY(plat::readFile(path));
  auto file = VX_TRY(PixACVFile::parse(data));
  setPointsWithACVFile(file);
  return {};
}

// Points are stored as read. A channel with fewer than two distinct x gets no curve, and
// updateToneCurveTexture then leaves the texture unchanged.
void PixToneCurveFilter::setPointsWithACVFile(const PixACVFile& file) {
  rgbCompositeControlPoints_ = file.rgbCompositeCurvePoints();
  redControlPoints_ = file.redCurvePoints();
  greenControlPoints_ = file.greenCurvePoints();
  blueControlPoints_ = file.blueCurvePoints();
  rgbCompositeCurve_ = getPreparedSplineCurve(rgbCompositeControlPoints_);
  redCurve_ = getPreparedSplineCurve(redControlPoints_);
  greenCurve_ = getPreparedSplineCurve(greenControlPoints_);
  blueCurve_ = getPreparedSplineCurve(blueControlPoints_);
  updateToneCurveTexture();
}

void PixToneCurveFilter::setRgbCompositeControlPoints(const Points& points) {
  rgbCompositeControlPoints_ = points;
  rgbCompositeCurve_ = getPreparedSplineCurve(points);
  updateToneCurveTexture();
}

void PixToneCurveFilter::setRedControlPoints(const Points& points) {
  redControlPoints_ = points;
  redCurve_ = getPreparedSplineCurve(points);
  updateToneCurveTexture();
}

void PixToneCurveFilter::setGreenControlPoints(const Points& points) {
  greenControlPoints_ = points;
  greenCurve_ = getPreparedSplineCurve(points);
  updateToneCurveTexture();
}

void PixToneCurveFilter::setBlueControlPoints(const Points& points) {
  blueControlPoints_ = points;
  blueCurve_ = getPreparedSplineCurve(points);
  updateToneCurveTexture();
}

// The composite curve is kept, so each channel still passes through it in the final lookup.
void PixToneCurveFilter::setRGBControlPoints(const Points& points) {
  redControlPoints_ = greenControlPoints_ = blueControlPoints_ = points;
  redCurve_ = greenCurve_ = blueCurve_ = getPreparedSplineCurve(points);
  updateToneCurveTexture();
}

std::optional<PixToneCurveFilter::Curve> PixToneCurveFilter::getPreparedSplineCurve(const Points& points) {
  if (points.empty()) return std::nullopt;
  Points sorted = points;
  // A stable sort keeps points with equal x in input order, so the first of them is the one
  // splineCurve retains.
  std::stable_sort(sorted.begin(), sorted.end(), [](const PixPoint& a, const PixPoint& b) { return a.x < b.x; });
  // Scales from 0..1 to 0..255: for example, (0.5, 0.25) becomes (127.5, 63.75).
  for (auto& p : sorted) p = {p.x * 255.0f, p.y * 255.0f};
  auto spline = splineCurve(sorted);
  if (!spline) return std::nullopt;
  // One entry per level: below the first control point the curve is 0,
  // above the last it is 255.
  Curve curve(256);
  // Levels and spline x both rise, so next only moves forward and the walk visits each spline
  // point once.
  size_t next = 0;
  for (int level = 0; level < 256; ++level) {
    const float x = static_cast<float>(level);
    float y;
    while (next < spline->size() && (*spline)[next].x < x) ++next;
    // Spline x values are whole numbers with no gaps, so a level either matches one exactly or
    // lies before the first point or after the last.
    if (next < spline->size() && (*spline)[next].x == x) y = (*spline)[next].y;
    else if (x < spline->front().x) y = 0.0f;
    else y = 255.0f;
    // Stored as an offset: a level of 10 below a first point at 63.75 stores 0 - 10 = -10.
    curve[static_cast<size_t>(level)] = y - x;
  }
  return curve;
}

// Evaluates the natural cubic at every integer x in [current.x, next.x) of each segment.
std::optional<PixToneCurveFilter::Points> PixToneCurveFilter::splineCurve(const Points& input) {
  // Points that share an x would make a segment of zero width: keep the first.
  Points points;
  for (const auto& p : input)
    if (points.empty() || p.x > points.back().x) points.push_back(p);
  auto s = secondDerivative(points);
  if (!s) return std::nullopt;
  Points output;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const PixPoint current = points[i], next = points[i + 1];
    const double h = double(next.x) - current.x;
    for (int x = static_cast<int>(std::ceil(current.x)); x < next.x; ++x) {
      // t runs from 0 to 1 across the segment. For a single segment from (0,0) to (255,255) with
      // zero second derivatives, x = 51 gives t = 0.2 and y = 51.
      const double t = (x - double(current.x)) / h, u = 1 - t;
      const double y = u * current.y + t * next.y +
                       (h * h / 6.0) * ((u * u * u - u) * (*s)[i] + (t * t * t - t) * (*s)[i + 1]);
      // Only the interpolated values are clamped, because the cubic can overshoot 0..255 between
      // control points.
      output.push_back({static_cast<float>(x), static_cast<float>(std::clamp(y, 0.0, 255.0))});
    }
  }
  // The last control point itself, unclamped.
  if (points.back().x == std::floor(points.back().x)) output.push_back(points.back());
  return output;
}

// Solves the tridiagonal system of the natural spline. Rows 0 and n-1 are {0,1,0} with a right
// side of 0, which pins the end second derivatives to 0.
std::optional<std::vector<double>> PixToneCurveFilter::secondDerivative(const Points& points) {
  const size_t n = points.size();
  if (n < 2) return std::nullopt;
  std::vector<std::array<double, 3>> matrix(n);
  std::vector<double> result(n, 0.0);
  matrix[0] = {0, 1, 0};
  matrix[n - 1] = {0, 1, 0};
  for (size_t i = 1; i + 1 < n; ++i) {
    const PixPoint a = points[i - 1], b = points[i], c = points[i + 1];
    matrix[i] = {(b.x - a.x) / 6.0, (c.x - a.x) / 3.0, (c.x - b.x) / 6.0};
    // For (0,0), (100,200), (255,255) the middle row is {16.67, 85, 25.83}, with a right side of
    // 55/155 - 2 ≈ -1.645, which solves to s ≈ {0, -0.0194, 0}.
    result[i] = (c.y - b.y) / (c.x - b.x) - (b.y - a.y) / (b.x - a.x);
  }
  // Forward elimination clears the sub-diagonal, row by row, using the row above.
  for (size_t i = 1; i < n; ++i) {
    const double k = matrix[i][0] / matrix[i - 1][1];
    matrix[i][1] -= k * matrix[i - 1][2];
    matrix[i][0] = 0;
    result[i] -= k * result[i - 1];
  }
  // The backward pass starts at n-2 and clears the super-diagonal, leaving only the diagonal,
  // which the last loop divides out.
  for (size_t i = n - 1; i-- > 0;) {
    const double k = matrix[i][2] / matrix[i + 1][1];
    matrix[i][1] -= k * matrix[i + 1][0];
    matrix[i][2] = 0;
    result[i] -= k * result[i + 1];
  }
  for (size_t i = 0; i < n; ++i) result[i] /= matrix[i][1];
  return result;
}

// Works on texture unit 3, the same unit bindAdditionalInputs uses. The first call creates the
// texture with edge clamping and linear filtering, plus a zeroed 1024-byte buffer.
void PixToneCurveFilter::updateToneCurveTexture() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    glActiveTexture(GL_TEXTURE3);
    if (!toneCurveTexture_) {
      toneCurveTexture_ = plat::GlTexture::make();
      glBindTexture(GL_TEXTURE_2D, toneCurveTexture_.get());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      toneCurveByteArray_.assign(256 * 4, 0);
    } else {
      glBindTexture(GL_TEXTURE_2D, toneCurveTexture_.get());
    }
    const std::optional<Curve>* curves[4] = {&redCurve_, &greenCurve_, &blueCurve_, &rgbCompositeCurve_};
    for (auto* curve : curves)
      if (!*curve || (*curve)->size() < 256) return;
    const Curve& composite = *rgbCompositeCurve_;
    // Each level goes through its channel curve, then through the composite, clamping and
    // truncating after each step. For example, a red offset of +20 at level 100 and a composite
    // offset of -10 at 120 map red 100 to 110.
    auto through = [&](const Curve& channel, int level) {
      const int v = static_cast<int>(std::clamp(level + channel[static_cast<size_t>(level)], 0.0f, 255.0f));
      return static_cast<uint8_t>(std::clamp(v + composite[static_cast<size_t>(v)], 0.0f, 255.0f));
    };
    for (int i = 0; i < 256; ++i) {
      uint8_t* texel = &toneCurveByteArray_[static_cast<size_t>(i) * 4];
      // Bytes are written blue, green, red and uploaded as BGRA, so the texture's r, g and b
      // channels hold the red, green and blue curves that the shader reads.
      texel[0] = through(*blueCurve_, i);
      texel[1] = through(*greenCurve_, i);
      texel[2] = through(*redCurve_, i);
      texel[3] = 255;
    }
    plat::texImage2D(GL_RGBA, 256, 1, plat::kGLBGRA, GL_UNSIGNED_BYTE, toneCurveByteArray_.data());
  });
}

// At draw time, binds the lookup to unit 3 and points the sampler uniform at that unit.
void PixToneCurveFilter::bindAdditionalInputs() {
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, toneCurveTexture_.get());
  glUniform1i(toneCurveTextureUniform_, 3);
}

}  // namespace pix
