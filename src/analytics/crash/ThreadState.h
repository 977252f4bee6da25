#pragma once
// The registers of one thread at one moment, in the order crash logs list
// them: the pc, the frame pointer and the stack pointer first, then the
// others of the host processor. Plain data: safe in a signal handler.
//
// x86-64: rip, rbp, rsp, rax, rbx, rcx, rdx, rdi, rsi, r8-r15, rflags (18).
// AArch64: pc, fp, sp, x0-x28, lr, cpsr (34).

#include <cstdint>

namespace analytics::crash {

class ThreadState {
 public:
  static constexpr int kPc = 0;
  static constexpr int kFp = 1;
  static constexpr int kSp = 2;
  static constexpr int kMaxRegisters = 34;

  // The number of registers of the host processor.
  static int registerCount();
  // The register's name; a number outside the range stops the process.
  static const char* registerName(int n);

  // The state saved in a signal handler's user context (a ucontext_t).
  static ThreadState fromUserContext(const void* userContext);

  bool has(int n) const;
  std::uint64_t get(int n) const;
  void set(int n, std::uint64_t value);
  void clear(int n);
  void clearAll() { valid_ = 0; }

  // The stack grows towards lower addresses on both hosts.
  static constexpr int kStackGrowsDown = 2;
  static int stackDirection() { return kStackGrowsDown; }
  static int registerWidth() { return 8; }

 private:
  std::uint64_t regs_[kMaxRegisters] = {};
  std::uint64_t valid_ = 0;
};

// Captures the calling thread's registers as they are at the call (pc = the
// return address into the caller, frame and stack pointer of the caller) and
// calls `fn` with them; returns its result.
int captureCurrentThread(int (*fn)(const ThreadState& state, void* context), void* context);

}  // namespace analytics::crash
