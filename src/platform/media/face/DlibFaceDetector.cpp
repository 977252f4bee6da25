/*
 * Finds faces with dlib on an 8-bit luma copy of the frame turned upright. The frontal detector
 * gives scored boxes, ordered by score, and each box goes to the landmark predictor. Boxes and
 * landmark means are then mapped to the stored frame, origin bottom left, through
 * detectorPointForUpright. create reads the landmark model once.
 */
#include "platform/media/face/DlibFaceDetector.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <fstream>

#include "platform/media/PixelBuffer.h"

namespace plat {

// Built by create: the frontal detector is made on construction, and the landmark predictor is
// filled from the model file before the detector object exists.
struct DlibFaceDetector::Models {
  dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  dlib::shape_predictor landmarks;
};

namespace {

// The luma of `frame` turned upright: the Y plane of a bi-planar frame, or
// the BT.601 luminance of a BGRA one.
dlib::array2d<unsigned char> uprightLuma(const PixelBuffer& frame, FaceImageOrientation orientation) {
  const int w = frame.width(), h = frame.height();
  const Size size = uprightSize(w, h, orientation);
  const int uw = static_cast<int>(size.width), uh = static_cast<int>(size.height);
  dlib::array2d<unsigned char> out(uh, uw);
  const bool planar = frame.isPlanar();
  const uint8_t* base = planar ? frame.baseAddressOfPlane(0) : frame.baseAddress();
  const size_t stride = planar ? frame.bytesPerRowOfPlane(0) : frame.bytesPerRow();
  // Reads one stored pixel as luma: the first plane's byte for a bi-planar frame, else a weighted
  // sum of B, G and R whose weights add up to 256, so +128 rounds and >>8 scales back; white
  // 255,255,255 gives (256*255+128)>>8 = 255.
  auto luma = [&](int x, int y) -> unsigned char {
    const uint8_t* row = base + static_cast<size_t>(y) * stride;
    if (planar) return row[x];
    const uint8_t* p = row + static_cast<size_t>(x) * 4;  // B, G, R, A
    return static_cast<unsigned char>((29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8);
  };
  for (int v = 0; v < uh; ++v) {
    for (int u = 0; u < uw; ++u) {
      int x = u, y = v;
      // Maps upright (u, v) to the stored pixel shown there; e.g. a 4x3 frame turned Right is 3
      // wide and 4 high upright, and its top-left (0,0) reads stored (0,2), the bottom-left pixel.
      switch (orientation) {
        case FaceImageOrientation::Up: break;
        case FaceImageOrientation::Down: x = w - 1 - u; y = h - 1 - v; break;
        case FaceImageOrientation::Right: x = v; y = h - 1 - u; break;
        case FaceImageOrientation::Left: x = w - 1 - v; y = u; break;
      }
      out[v][u] = luma(x, y);
    }
  }
  return out;
}

// Averages the inclusive landmark range first..last, so 36..41 divides by six.
Point meanOf(const dlib::full_object_detection& shape, unsigned first, unsigned last) {
  double x = 0, y = 0;
  for (unsigned i = first; i <= last; ++i) {
    x += shape.part(i).x();
    y += shape.part(i).y();
  }
  const double n = last - first + 1;
  // Landmarks are pixel indices; the point is the pixel's centre.
  return {x / n + 0.5, y / n + 0.5};
}

}  // namespace

Result<std::unique_ptr<DlibFaceDetector>> DlibFaceDetector::create(const std::string& modelPath) {
  std::ifstream probe(modelPath, std::ios::binary);
  // A missing file is told apart from an unreadable one by opening it first: code 1 when it is
  // missing, code 2 when dlib's deserialization throws.
  if (!probe) {
    return Error::withDescription(kFaceDetectorErrorDomain, 1, "FaceDetector: landmark model not found: " + modelPath);
  }
  auto models = std::make_unique<Models>();
  try {
    dlib::deserialize(modelPath) >> models->landmarks;
  } catch (const std::exception& e) {
    return Error::withDescription(kFaceDetectorErrorDomain, 2, std::string("FaceDetector: unreadable landmark model: ") + e.what());
  }
  return std::unique_ptr<DlibFaceDetector>(new DlibFaceDetector(std::move(models)));
}

DlibFaceDetector::DlibFaceDetector(std::unique_ptr<Models> models) : models_(std::move(models)) {}
DlibFaceDetector::~DlibFaceDetector() = default;

std::vector<FaceFeature> DlibFaceDetector::featuresInImage(const PixelBuffer& frame, FaceImageOrientation orientation) {
  std::vector<FaceFeature> faces;
  // An empty frame yields no faces without running the detector.
  if (frame.width() <= 0 || frame.height() <= 0) return faces;
  dlib::array2d<unsigned char> luma = uprightLuma(frame, orientation);
  const int w = frame.width(), h = frame.height();
  auto toDetector = [&](Point upright) { return detectorPointForUpright(upright, w, h, orientation); };
  // With their scores, most certain first: that is the face a follower takes.
  std::vector<std::pair<double, dlib::rectangle>> detections;
  models_->detector(luma, detections);
  // Stable, so boxes with equal scores keep the detector's order.
  std::stable_sort(detections.begin(), detections.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [score, box] : detections) {
    dlib::full_object_detection shape = models_->landmarks(luma, box);
    FaceFeature face;
    // The box's corners, carried over and put back in order.
    Point a = toDetector({double(box.left()), double(box.top())});
    // dlib boxes include their right and bottom pixels, so the far corner is one past them; after
    // a quarter turn or a flip the corners may swap, hence min and abs.
    Point b = toDetector({double(box.right() + 1), double(box.bottom() + 1)});
    face.bounds = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
    // Only a 68-point model has these indices; with any other model the eye and mouth flags stay
    // false.
    if (shape.num_parts() == 68) {
      // Points 36..41 outline the eye on the picture's left, 42..47 the other,
      // 48..59 the outer lip line.
      face.hasLeftEyePosition = true;
      face.leftEyePosition = toDetector(meanOf(shape, 36, 41));
      face.hasRightEyePosition = true;
      face.rightEyePosition = toDetector(meanOf(shape, 42, 47));
      face.hasMouthPosition = true;
      face.mouthPosition = toDetector(meanOf(shape, 48, 59));
    }
    faces.push_back(face);
  }
  return faces;
}

}  // namespace plat
