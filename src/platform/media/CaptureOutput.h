#pragma once
// Capture outputs and their connections. An output belongs to at most one
// session; its connection carries frames of the session's video input.
#include <memory>
#include <vector>

#include "platform/media/MediaTime.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/SampleBuffer.h"

namespace plat {

class CaptureOutput;
class CaptureSession;

class CaptureConnection {
 public:
  explicit CaptureConnection(CaptureOutput* output, MediaType mediaType) : output_(output), mediaType_(mediaType) {}
  CaptureOutput* output() const { return output_; }
  // The media type of the connection's input port.
  MediaType mediaType() const { return mediaType_; }
  MediaTime videoMinFrameDuration() const { return minFrameDuration_; }
  MediaTime videoMaxFrameDuration() const { return maxFrameDuration_; }
  void setVideoMinFrameDuration(MediaTime d) { minFrameDuration_ = d; }
  void setVideoMaxFrameDuration(MediaTime d) { maxFrameDuration_ = d; }

 private:
  CaptureOutput* output_;
  MediaType mediaType_;
  MediaTime minFrameDuration_;
  MediaTime maxFrameDuration_;
};

// Receives the frames of a video data output, on the queue given with it.
class CaptureSampleBufferDelegate {
 public:
  virtual ~CaptureSampleBufferDelegate() = default;
  virtual void captureOutput(CaptureOutput* output, const std::shared_ptr<SampleBuffer>& sampleBuffer,
                             CaptureConnection* connection) = 0;
  // Asked on the capture thread before a frame is made: false when the
  // delegate would drop it on arrival, so the frame is not made at all.
  virtual bool wantsSampleBuffer() { return true; }
};

class CaptureOutput {
 public:
  virtual ~CaptureOutput() = default;
  const std::vector<std::shared_ptr<CaptureConnection>>& connections() const { return connections_; }
  CaptureSession* session() const { return session_; }
  // The kind of media its connection carries.
  virtual MediaType mediaType() const { return MediaType::Video; }

 protected:
  friend class CaptureSession;
  CaptureSession* session_ = nullptr;  // set while added to a session
  std::vector<std::shared_ptr<CaptureConnection>> connections_;
};

}  // namespace plat
