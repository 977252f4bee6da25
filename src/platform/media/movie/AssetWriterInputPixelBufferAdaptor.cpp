/*
 * Appends through the adaptor's input to that input's writer, and returns false when the input has
 * no writer.
 */
#include "platform/media/movie/AssetWriterInputPixelBufferAdaptor.h"

#include "platform/media/movie/AssetWriter.h"

namespace plat {

bool AssetWriterInputPixelBufferAdaptor::appendPixelBuffer(const PixelBuffer& buffer, const MediaTime& time) {
  auto writer = input_->writer();
  return writer && writer->appendVideo(*input_, buffer, time);
}

}  // namespace plat
