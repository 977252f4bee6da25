/*
 * Creates video and sound inputs and sends their samples to the writer they were added to. The
 * input holds that writer only weakly, so once the writer is destroyed every append returns false.
 * Readiness is not stored: each call works it out from the writer's status and the input's
 * finished flag. The request loop polls the same two values on the given queue.
 */
#include "platform/media/movie/AssetWriterInput.h"

#include <chrono>
#include <thread>

#include "platform/media/movie/AssetWriter.h"

namespace plat {

std::shared_ptr<AssetWriterInput> AssetWriterInput::videoInput(VideoOutputSettings settings) {
  // The settings of the other media type are left unused at their defaults.
  return std::shared_ptr<AssetWriterInput>(new AssetWriterInput(MediaType::Video, std::move(settings), {}));
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::audioInput(AudioOutputSettings settings) {
  return std::shared_ptr<AssetWriterInput>(new AssetWriterInput(MediaType::Audio, {}, settings));
}

AffineTransform AssetWriterInput::transform() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transform_;
}

void AssetWriterInput::setTransform(const AffineTransform& transform) {
  std::lock_guard<std::mutex> lock(mutex_);
  transform_ = transform;
}

std::shared_ptr<AssetWriter> AssetWriterInput::writer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null when the input was never added to a writer or its writer has been destroyed.
  return writer_.lock();
}

bool AssetWriterInput::isReadyForMoreMediaData() const {
  auto writer = this->writer();
  return writer && !isFinished() && writer->status() == AssetWriterStatus::Writing;
}

bool AssetWriterInput::appendSampleBuffer(const SampleBuffer& sampleBuffer) {
  auto writer = this->writer();
  if (!writer) return false;
  // A sample that carries both kinds of buffer is appended as sound, and one that carries neither
  // is refused.
  if (sampleBuffer.audioBuffer) return writer->appendAudio(*this, *sampleBuffer.audioBuffer, sampleBuffer.presentationTime);
  if (sampleBuffer.imageBuffer) return writer->appendVideo(*this, *sampleBuffer.imageBuffer, sampleBuffer.presentationTime);
  return false;
}

// One block on the queue asks again and again: a submission from the queue
// itself would run inline and nest. Before the writer starts writing the
// input waits in 10 ms steps.
void AssetWriterInput::requestMediaDataWhenReadyOnQueue(SerialQueue* queue, std::function<void()> block) {
  std::weak_ptr<AssetWriterInput> weak = weak_from_this();
  queue->async([weak, block = std::move(block)] {
    for (;;) {
      // The input is locked again on each turn, so the loop never keeps it alive and stops once it
      // is destroyed.
      auto self = weak.lock();
      if (!self || self->isFinished()) return;
      auto writer = self->writer();
      if (!writer) return;
      const AssetWriterStatus status = writer->status();
      if (status == AssetWriterStatus::Unknown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      else if (status == AssetWriterStatus::Writing) block();
      else return;
    }
  });
}

}  // namespace plat
