/*
 * Forwards each pull to the reader by track ID; once the reader is gone, pulls give null.
 */
#include "platform/media/movie/AssetReaderTrackOutput.h"

#include "platform/media/movie/AssetReader.h"

namespace plat {

std::shared_ptr<SampleBuffer> AssetReaderTrackOutput::copyNextSampleBuffer() {
  auto reader = reader_.lock();
  return reader ? reader->copyNextSampleBuffer(track_.trackID) : nullptr;
}

}  // namespace plat
