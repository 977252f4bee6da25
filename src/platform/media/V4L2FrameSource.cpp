/*
 * Opens a V4L2 capture device, sets YUYV at the requested size, maps the driver's buffers and
 * starts streaming. nextFrame reconfigures when the requested size changes, waits for and dequeues
 * one buffer, converts it to BGRA or a bi-planar format scaled to the request, and requeues it.
 * Each failure in nextFrame ends in a black frame of the requested format. stopStreaming undoes
 * configure and runs both before each reconfiguration and in the destructor.
 */
#include "platform/media/V4L2FrameSource.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/media/PixelBufferConversion.h"

namespace plat {

namespace {
constexpr const char* kDomain = "V4L2FrameSource";
constexpr int kBufferCount = 4;

// Retries calls cut short by a signal, so EINTR is never reported as a failure.
int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ioctl(fd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// One YUYV pixel pair to BGRA (BT.601, video range), in fixed point.
void yuvToBgra(int y, int u, int v, uint8_t* out) {
  // Example: y 16 with u and v at 128 gives c, d and e of 0, so each channel is 128 >> 8 = 0; y
  // 235 gives c = 65262 and (65262 + 128) >> 8 = 255. The added 128 rounds before the shift.
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  out[0] = clampByte((c + 516 * d + 128) >> 8);
  out[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
  out[2] = clampByte((c + 409 * e + 128) >> 8);
  out[3] = 255;
}
}  // namespace

Result<std::shared_ptr<V4L2FrameSource>> V4L2FrameSource::open(const std::string& devicePath) {
  // Non-blocking, so dequeueing never waits; readFrame does the waiting with select and a timeout.
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error::withDescription(kDomain, errno, "V4L2FrameSource: cannot open " + devicePath);
  v4l2_capability capability{};
  if (xioctl(fd, VIDIOC_QUERYCAP, &capability) < 0 || !(capability.capabilities & V4L2_CAP_VIDEO_CAPTURE) ||
      !(capability.capabilities & V4L2_CAP_STREAMING)) {
    ::close(fd);
    return Error::withDescription(kDomain, 1, "V4L2FrameSource: not a streaming capture device: " + devicePath);
  }
  // From here the source owns fd, so if configure fails the destructor closes it and unmaps any
  // buffers already mapped.
  std::shared_ptr<V4L2FrameSource> source(new V4L2FrameSource(fd));
  // Every source starts at 640 x 480; nextFrame reconfigures for other sizes.
  if (!source->configure(640, 480))
    return Error::withDescription(kDomain, 2, "V4L2FrameSource: no YUYV capture on " + devicePath);
  return source;
}

V4L2FrameSource::~V4L2FrameSource() {
  stopStreaming();
  ::close(fd_);
}

void V4L2FrameSource::stopStreaming() {
  if (streaming_) {
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    xioctl(fd_, VIDIOC_STREAMOFF, &type);
    streaming_ = false;
  }
  // Mappings are dropped, then a request for zero buffers frees the driver's buffers, which V4L2
  // requires before the format can be set again.
  for (auto& mapping : buffers_) munmap(mapping.start, mapping.length);
  buffers_.clear();
  v4l2_requestbuffers release{};
  release.count = 0;
  release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  release.memory = V4L2_MEMORY_MMAP;
  xioctl(fd_, VIDIOC_REQBUFS, &release);
}

bool V4L2FrameSource::configure(int width, int height) {
  // Any running stream and its buffers are torn down first, since the format cannot change while
  // buffers are allocated.
  stopStreaming();
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = static_cast<unsigned>(width);
  format.fmt.pix.height = static_cast<unsigned>(height);
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
  format.fmt.pix.field = V4L2_FIELD_NONE;
  // The driver may adjust width, height and pixel format in place; only a changed format is fatal,
  // while a different size is accepted and scaled later.
  if (xioctl(fd_, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) return false;
  requestedWidth_ = width;
  requestedHeight_ = height;
  width_ = static_cast<int>(format.fmt.pix.width);
  height_ = static_cast<int>(format.fmt.pix.height);
  // YUYV takes two bytes per pixel, so the stride is at least width * 2 even if the driver reports
  // less.
  bytesPerLine_ = std::max<size_t>(format.fmt.pix.bytesperline, static_cast<size_t>(width_) * 2);
  v4l2_requestbuffers request{};
  request.count = kBufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  // The driver may grant a different number of buffers than kBufferCount; the loop maps and queues
  // each granted one.
  if (xioctl(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count < 1) return false;
  for (unsigned i = 0; i < request.count; ++i) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = i;
    if (xioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) return false;
    void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
    if (start == MAP_FAILED) return false;
    buffers_.push_back({start, buffer.length});
    if (xioctl(fd_, VIDIOC_QBUF, &buffer) < 0) return false;
  }
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return false;
  streaming_ = true;
  return true;
}

bool V4L2FrameSource::readFrame(const std::function<void(const uint8_t* yuyv)>& use) {
  fd_set fds;
  FD_ZERO(&fds);
  FD_SET(fd_, &fds);
  timeval timeout{2, 0};
  // Waits at most two seconds; a timeout (0) and an error (-1) both count as no frame.
  if (select(fd_ + 1, &fds, nullptr, nullptr, &timeout) <= 0) return false;
  v4l2_buffer buffer{};
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  if (xioctl(fd_, VIDIOC_DQBUF, &buffer) < 0 || buffer.index >= buffers_.size()) return false;
  // Example: 640 x 480 with a 1280-byte stride needs 614400 bytes used; a shorter, partial buffer
  // is not handed to use.
  const bool complete = buffer.bytesused >= bytesPerLine_ * static_cast<size_t>(height_);
  if (complete && use) use(static_cast<const uint8_t*>(buffers_[buffer.index].start));
  // The buffer goes back whether or not it was complete, and only after use is done with the
  // mapped memory, so the driver keeps every buffer in circulation.
  xioctl(fd_, VIDIOC_QBUF, &buffer);
  return complete;
}

std::shared_ptr<PixelBuffer> V4L2FrameSource::bgraFrame(const uint8_t* yuyv, int width, int height) const {
  auto frame = PixelBuffer::createBGRA(width, height);
  for (int y = 0; y < height; ++y) {
    // Nearest-neighbour scaling: with 320 x 240 granted and 640 x 480 requested, output row 1
    // reads source row 0; the min guards the last row.
    const uint8_t* row = yuyv + static_cast<size_t>(std::min(height_ - 1, y * height_ / height)) * bytesPerLine_;
    uint8_t* out = frame->baseAddress() + static_cast<size_t>(y) * frame->bytesPerRow();
    for (int x = 0; x < width; ++x) {
      const int sx = std::min(width_ - 1, x * width_ / width);
      const uint8_t* pair = row + static_cast<size_t>(sx & ~1) * 2;
      // A YUYV pair is Y0 U Y1 V; for sx 3 the pair starts at column 2 (byte 4) and the luma is
      // pair[2], Y1, which shares the pair's U and V.
      yuvToBgra(pair[(sx & 1) * 2], pair[1], pair[3], out + static_cast<size_t>(x) * 4);
    }
  }
  return frame;
}

std::shared_ptr<PixelBuffer> V4L2FrameSource::nextFrame(uint32_t pixelFormat, int width, int height) {
  std::shared_ptr<PixelBuffer> frame;
  // Only a change of requested size reconfigures, so repeated requests for one size reuse the
  // running stream.
  bool ok = (width == requestedWidth_ && height == requestedHeight_) || configure(width, height);
  ok = ok && readFrame([&](const uint8_t* yuyv) {
         frame = pixelFormat == kPixelFormat32BGRA
                     ? bgraFrame(yuyv, width, height)
                     : biPlanarFromYUYV(yuyv, bytesPerLine_, width_, height_, pixelFormat, width, height);
       });
  if (ok) return frame;
  // Logged once per source, however many black frames follow.
  if (!loggedFailure_) {
    logf("V4L2FrameSource: no frame from the webcam; sending black frames");
    loggedFailure_ = true;
  }
  std::vector<uint8_t> black(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  // Black with alpha 255 in every pixel, converted to the requested format with the BT.601 matrix.
  for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
  return pixelBufferFromBGRA(black.data(), static_cast<size_t>(width) * 4, width, height, pixelFormat,
                             YCbCrMatrix::ITU_R_601_4);
}

void V4L2FrameSource::skipFrame() {
  // Dequeues and requeues one frame without converting it; does nothing while the device is not
  // streaming.
  if (streaming_) readFrame(nullptr);
}

}  // namespace plat
