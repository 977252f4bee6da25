/*
 * Takes each still picture as a task on the default-priority global queue. The call counts the
 * capture as running; the task then waits while captures are held, takes any failure set by
 * failNextCapture, draws one frame from the session's video device at the session's still size,
 * lowers the count and calls the handler. One mutex guards the count, the hold flag and the
 * pending failure.
 */
#include "platform/media/CaptureStillImageOutput.h"

#include "platform/core/GlobalQueue.h"
#include "platform/media/CaptureSession.h"

namespace plat {

bool CaptureStillImageOutput::isCapturingStillImage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return capturing_ > 0;
}

void CaptureStillImageOutput::holdCaptures(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = hold;
  }
  released_.notify_all();
}

void CaptureStillImageOutput::failNextCapture(Error error) {
  std::lock_guard<std::mutex> lock(mutex_);
  nextFailure_ = std::move(error);
}

void CaptureStillImageOutput::captureStillImageAsynchronously(CaptureConnection*, Handler handler) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count rises before the task is queued, so isCapturingStillImage is already true when
    // this call returns.
    ++capturing_;
  }
  GlobalQueue::get(QueuePriority::Default).async([this, handler = std::move(handler)] {
    std::optional<Error> failure;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // holdCaptures notifies after changing the flag, so releasing the hold wakes every waiting
      // task at once.
      released_.wait(lock, [&] { return !hold_; });
      // The swap leaves nextFailure_ empty, so one failNextCapture fails only one capture.
      failure.swap(nextFailure_);
    }
    std::shared_ptr<SampleBuffer> sample;
    std::shared_ptr<CaptureDevice> device = session_ ? session_->videoDevice() : nullptr;
    if (!failure && (!device || !device->frameSource()))
      failure = Error::withDescription("AVFoundationErrorDomain", -11800, "The still picture could not be taken");
    if (!failure) {
      int width = 0, height = 0;
      session_->stillSize(&width, &height);
      sample = std::make_shared<SampleBuffer>();
      sample->imageBuffer = device->frameSource()->nextFrame(pixelFormat_, width, height);
      sample->imageBuffer->setAttachments({{"Orientation", Value(1)}, {"Device", Value(device->uniqueID())}});
      sample->presentationTime = MediaTime::make(1, 30);
      sample->duration = MediaTime::make(1, 30);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --capturing_;
    }
    handler(failure ? nullptr : sample, failure);
  });
}

}  // namespace plat
