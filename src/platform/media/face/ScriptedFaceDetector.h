#pragma once
// A face detector that answers from a script: each call returns the next
// queued answer (the last one repeats; none queued means no face) and counts
// the calls. Safe to script from one thread while another detects.
#include <atomic>
#include <deque>
#include <mutex>

#include "platform/media/face/FaceDetector.h"

namespace plat {

class ScriptedFaceDetector : public FaceDetector {
 public:
  void enqueue(std::vector<FaceFeature> faces);
  std::vector<FaceFeature> featuresInImage(const PixelBuffer& frame, FaceImageOrientation orientation) override;
  int callCount() const { return calls_.load(); }

 private:
  std::mutex mutex_;
  std::deque<std::vector<FaceFeature>> answers_;
  std::atomic<int> calls_{0};
};

}  // namespace plat
