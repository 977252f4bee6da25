/*
 * Serves queued answers under the mutex; the call count is atomic and is counted before the lock
 * is taken.
 */
#include "platform/media/face/ScriptedFaceDetector.h"

namespace plat {

void ScriptedFaceDetector::enqueue(std::vector<FaceFeature> faces) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back(std::move(faces));
}

std::vector<FaceFeature> ScriptedFaceDetector::featuresInImage(const PixelBuffer&, FaceImageOrientation) {
  calls_.fetch_add(1);
  std::lock_guard<std::mutex> lock(mutex_);
  if (answers_.empty()) return {};
  std::vector<FaceFeature> answer = answers_.front();
  // The last answer is never popped, so it repeats on every later call.
  if (answers_.size() > 1) answers_.pop_front();
  return answer;
}

}  // namespace plat
