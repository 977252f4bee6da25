/*
 * Keeps the delegate and its queue under one mutex and copies both out before use, so delivery and
 * the delegate's own calls run without that lock held.
 */
#include "platform/media/CaptureDataOutput.h"

namespace plat {

void CaptureDataOutput::setSampleBufferDelegate(std::weak_ptr<CaptureSampleBufferDelegate> delegate,
                                                     GlobalQueue* queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = queue;
}

bool CaptureDataOutput::hasDelegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // True only while the delegate still exists and a queue was given.
  return !delegate_.expired() && queue_;
}

bool CaptureDataOutput::delegateWantsFrame() const {
  std::shared_ptr<CaptureSampleBufferDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate = delegate_.lock();
  }
  return delegate && delegate->wantsSampleBuffer();
}

void CaptureDataOutput::deliver(const std::shared_ptr<SampleBuffer>& sampleBuffer, bool wait) {
  std::weak_ptr<CaptureSampleBufferDelegate> weak;
  GlobalQueue* queue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    weak = delegate_;
    queue = queue_;
  }
  if (!queue) return;
  CaptureConnection* connection = connections_.empty() ? nullptr : connections_.front().get();
  // The block holds the delegate weakly, so a delegate destroyed between queueing and running
  // receives nothing; the connection passed is the first one, or null when there is none.
  auto block = [this, weak, sampleBuffer, connection] {
    if (auto delegate = weak.lock()) delegate->captureOutput(this, sampleBuffer, connection);
  };
  if (wait) queue->sync(block);
  else queue->async(block);
}

}  // namespace plat
