#pragma once
// Feeds pixel buffers to a video input: a pool of BGRA buffers of the video
// size to draw into, and appends with an explicit time.
#include <memory>

#include "platform/media/MediaTime.h"
#include "platform/media/movie/AssetWriterInput.h"
#include "platform/media/movie/PixelBufferPool.h"

namespace plat {

class AssetWriterInputPixelBufferAdaptor {
 public:
  AssetWriterInputPixelBufferAdaptor(std::shared_ptr<AssetWriterInput> input, int width, int height)
      : input_(std::move(input)), pool_(std::make_shared<PixelBufferPool>(width, height)) {}

  const std::shared_ptr<AssetWriterInput>& assetWriterInput() const { return input_; }
  const std::shared_ptr<PixelBufferPool>& pixelBufferPool() const { return pool_; }
  // False when the writer is not writing or has just failed (its error says why).
  bool appendPixelBuffer(const PixelBuffer& buffer, const MediaTime& time);

 private:
  std::shared_ptr<AssetWriterInput> input_;
  std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace plat
