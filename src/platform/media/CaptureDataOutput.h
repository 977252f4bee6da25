#pragma once
// What the video and audio data outputs share: a delegate, held weakly, that
// receives each sample buffer on the queue given with it.
#include <memory>
#include <mutex>

#include "platform/core/GlobalQueue.h"
#include "platform/media/CaptureOutput.h"

namespace plat {

class CaptureDataOutput : public CaptureOutput {
 public:
  // The delegate is held weakly: a buffer never reaches a destroyed delegate.
  void setSampleBufferDelegate(std::weak_ptr<CaptureSampleBufferDelegate> delegate, GlobalQueue* queue);
  // Hands one buffer to the delegate: on its queue, returning at once
  // (`wait` false) or when the delegate has returned (`wait` true).
  void deliver(const std::shared_ptr<SampleBuffer>& sampleBuffer, bool wait);
  bool hasDelegate() const;
  // Whether the delegate would take a buffer now (see wantsSampleBuffer).
  bool delegateWantsFrame() const;

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<CaptureSampleBufferDelegate> delegate_;
  GlobalQueue* queue_ = nullptr;
};

}  // namespace plat
