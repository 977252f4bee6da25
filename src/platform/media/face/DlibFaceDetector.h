#pragma once
// The face detector on dlib: its frontal face detector finds the boxes and
// the 68-point landmark model places the eyes (mean of each eye's six
// points) and the mouth (mean of the outer lip line). The model is read once,
// when the detector is made. Detection works on the luma of the frame turned
// upright; faces come most certain first.
#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "platform/media/face/FaceDetector.h"

namespace plat {

inline constexpr const char* kFaceDetectorErrorDomain = "VXFaceDetectorErrorDomain";

class DlibFaceDetector : public FaceDetector {
 public:
  // Where Debian's libdlib-data puts the landmark model.
  static constexpr const char* kDefaultModelPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

  // An error when the model file is missing or unreadable.
  static Result<std::unique_ptr<DlibFaceDetector>> create(const std::string& modelPath = kDefaultModelPath);
  ~DlibFaceDetector() override;

  std::vector<FaceFeature> featuresInImage(const PixelBuffer& frame, FaceImageOrientation orientation) override;

 private:
  struct Models;
  explicit DlibFaceDetector(std::unique_ptr<Models> models);
  std::unique_ptr<Models> models_;
};

}  // namespace plat
