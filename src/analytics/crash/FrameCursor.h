#pragma once
// Walks a thread's stack, from a register state. The first reader follows
// frame pointers: each frame record is two words, the caller's frame pointer
// and the return address. Code built without frame pointers (the system
// libraries, often) breaks that chain; given the image list, the cursor then
// scans the stack upwards for words that are return addresses into a loaded
// image (the instruction before them is a call). Reads go through the safe
// reader, so a broken chain ends the walk with an error and never faults.
// Safe in a signal handler; hold the image list's reader count.

#include "analytics/crash/ThreadState.h"

namespace analytics::crash {

class ImageList;

enum FrameError : int {
  kFrameOk = 0,
  kFrameUnknown = 1,
  kFrameNoFrames = 2,
  kFrameCorrupt = 3,
  kFrameNotSupported = 4,
  kFrameInvalidArgument = 5,
  kFrameInternal = 6,
  kFrameBadRegister = 7,
};

const char* frameErrorText(int code);

class FrameCursor {
 public:
  explicit FrameCursor(const ThreadState& state, const ImageList* images = nullptr);

  // Steps to the next frame: the first call gives the state itself.
  int next();
  // 0 and the value, or 4 when the current frame does not hold it.
  int getRegister(int n, std::uint64_t* value) const;
  int depth() const { return depth_; }

 private:
  int readFramePointer(ThreadState* out, std::uint64_t* recordEnd) const;
  int readByScanning(ThreadState* out);
  bool isReturnAddress(std::uint64_t value) const;

  const ImageList* images_;
  bool scanning_ = false;
  std::uint64_t stackCursor_ = 0;  // where a scan starts

  int depth_ = 0;
  ThreadState previous_;
  bool hasPrevious_ = false;
  ThreadState current_;
};

}  // namespace analytics::crash
