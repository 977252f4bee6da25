/*
 * Walks a stack one frame per next call. The first call yields the starting state. Later calls
 * follow frame-pointer records, and once a record fails, or its return address lies outside every
 * image, the cursor switches for good to scanning the stack for return addresses. previous_ and
 * current_ shift on each step, and previous_ feeds the direction check on the next record.
 */
#include "analytics/crash/FrameCursor.h"

#include "analytics/crash/ImageList.h"
#include "analytics/crash/SafeMemory.h"

namespace analytics::crash {

// Unlisted codes get "Unhandled error code".
const char* frameErrorText(int code) {
  switch (code) {
    case kFrameOk: return "No error";
    case kFrameUnknown: return "Unknown error";
    case kFrameNoFrames: return "No frames are available";
    case kFrameCorrupt: return "Corrupted frame";
    case kFrameNotSupported: return "Operation not supported";
    case kFrameInvalidArgument: return "Invalid argument";
    case kFrameInternal: return "Internal error";
    case kFrameBadRegister: return "Invalid register";
  }
  return "Unhandled error code";
}

namespace {
// 16384 bytes is 2048 eight-byte words per scan.
constexpr std::uint64_t kScanLimit = 16384;  // bytes of stack a scan looks at
}

// Without a stack pointer the cursor stays 0, and a scan then yields no frames.
FrameCursor::FrameCursor(const ThreadState& state, const ImageList* images) : images_(images), current_(state) {
  if (state.has(ThreadState::kSp)) stackCursor_ = state.get(ThreadState::kSp);
}

bool FrameCursor::isReturnAddress(std::uint64_t value) const {
  // A candidate must exceed 4096 and fall inside some image's code.
  if (!images_ || value < 4097 || !images_->imageForAddress(value)) return false;
#if defined(__x86_64__)
  // Each call form ends exactly at the return address, so its opcode sits at a fixed distance back
  // in these 8 bytes. Example: a 5-byte call rel32 at address A returns to A+5, and value-8+3 is
  // A, so its 0xE8 is b[3]. The lambda matches opcode 0xFF with ModRM reg field 2.
  unsigned char b[8];
  if (safeRead(value, -8, b, sizeof b) != 0) return false;
  const auto callRm = [](unsigned char op, unsigned char modrm) { return op == 0xFF && (modrm & 0x38) == 0x10; };
  return b[3] == 0xE8 ||                 // call rel32
         callRm(b[6], b[7]) ||           // call reg
         callRm(b[5], b[6]) ||           // call [reg + disp8]
         callRm(b[4], b[5]) ||           // call [reg + index + disp8]
         callRm(b[2], b[3]) ||           // call [rip + disp32]
         callRm(b[1], b[2]);             // call [reg + index + disp32]
#elif defined(__aarch64__)
  std::uint32_t insn = 0;
  // The return address must be 4-aligned, and the word before it must be a branch-with-link,
  // either direct or through a register.
  if ((value & 3) != 0 || safeReadValue(value, -4, &insn) != 0) return false;
  return (insn & 0xFC000000u) == 0x94000000u || (insn & 0xFFFFFC1Fu) == 0xD63F0000u;
#else
  // Other architectures accept any word that points into an image.
  return true;
#endif
}

// Scans upward from stackCursor_ in 8-byte steps. Example: with the cursor at 0x7ffd1000 and a
// return address found at 0x7ffd1010, the frame gets that pc and sp 0x7ffd1018, and the next scan
// starts there.
int FrameCursor::readByScanning(ThreadState* out) {
  if (stackCursor_ == 0) return kFrameNoFrames;
  const std::uint64_t end = stackCursor_ + kScanLimit;
  for (std::uint64_t at = stackCursor_; at < end; at += 8) {
    std::uint64_t word = 0;
    if (safeReadValue(at, 0, &word) != 0) return kFrameNoFrames;  // the top of the stack
    if (!isReturnAddress(word)) continue;
    // The frame keeps only pc and sp.
    out->clearAll();
    out->set(ThreadState::kPc, word);
    out->set(ThreadState::kSp, at + 8);
    stackCursor_ = at + 8;
    return kFrameOk;
  }
  return kFrameNoFrames;
}

int FrameCursor::readFramePointer(ThreadState* out, std::uint64_t* recordEnd) const {
  if (!current_.has(ThreadState::kFp)) return kFrameCorrupt;
  const std::uint64_t fp = current_.get(ThreadState::kFp);
  // A zero frame pointer is the normal end of the chain, not corruption.
  if (fp == 0) return kFrameNoFrames;
  if (hasPrevious_ && previous_.has(ThreadState::kFp)) {
    const std::uint64_t prevFp = previous_.get(ThreadState::kFp);
    // Frames move strictly towards the stack's start; a record that points
    // back at itself or below is no frame record.
    if (ThreadState::stackDirection() == ThreadState::kStackGrowsDown ? fp <= prevFp : fp >= prevFp)
      return kFrameCorrupt;
  }
  std::uint64_t record[2];
  if (safeRead(fp, 0, record, sizeof record) != 0) return kFrameCorrupt;
  out->clearAll();
  out->set(ThreadState::kFp, record[0]);
  out->set(ThreadState::kPc, record[1]);
  *recordEnd = fp + sizeof record;
  return kFrameOk;
}

int FrameCursor::next() {
  // The first call counts and yields the starting state unchanged.
  if (depth_ == 0) {
    depth_ = 1;
    return kFrameOk;
  }
  ThreadState frame;
  int err = kFrameCorrupt;
  if (!scanning_) {
    std::uint64_t recordEnd = 0;
    err = readFramePointer(&frame, &recordEnd);
    if (err == kFrameOk) {
      const std::uint64_t pc = frame.get(ThreadState::kPc);
      // A return address below 4097 ends the walk.
      if (pc < 4097) return kFrameNoFrames;
      // With the image list, a return address outside every image means the
      // chain went through code without frame pointers.
      if (images_ && !images_->imageForAddress(pc)) err = kFrameCorrupt;
      else stackCursor_ = recordEnd;
    }
  }
  // Without an image list there is no scan fallback, so the frame-pointer error is returned as is.
  if (err != kFrameOk) {
    if (!images_) return err;
    // Once set, scanning_ is never cleared, so every later step scans.
    scanning_ = true;
    err = readByScanning(&frame);
    if (err != kFrameOk) return err;
  }
  previous_ = current_;
  hasPrevious_ = true;
  current_ = frame;
  ++depth_;
  return kFrameOk;
}

int FrameCursor::getRegister(int n, std::uint64_t* value) const {
  if (!current_.has(n)) return kFrameNotSupported;
  *value = current_.get(n);
  return kFrameOk;
}

}  // namespace analytics::crash
