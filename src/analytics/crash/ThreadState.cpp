/*
 * Stores one register set as an array indexed by a fixed per-processor table, with a bit mask
 * marking which entries were set. A state is filled either from a signal's user context, which
 * reads every register in the table, or by captureCurrentThread. captureCurrentThread reads pc,
 * frame pointer and stack pointer from its own frame record plus a few more registers, and hands
 * the state to a callback while that frame still exists.
 */
#include "analytics/crash/ThreadState.h"

#include <ucontext.h>

#include <cstdlib>

namespace analytics::crash {

namespace {

#if defined(__x86_64__)
constexpr int kCount = 18;
const char* const kNames[kCount] = {"rip", "rbp", "rsp", "rax", "rbx", "rcx", "rdx", "rdi", "rsi",
                                    "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15", "rflags"};
#elif defined(__aarch64__)
constexpr int kCount = 34;
const char* const kNames[kCount] = {"pc",  "fp",  "sp",  "x0",  "x1",  "x2",  "x3",  "x4",  "x5",
                                    "x6",  "x7",  "x8",  "x9",  "x10", "x11", "x12", "x13", "x14",
                                    "x15", "x16", "x17", "x18", "x19", "x20", "x21", "x22", "x23",
                                    "x24", "x25", "x26", "x27", "x28", "lr",  "cpsr"};
#else
#error "ThreadState: no register table for this processor"
#endif

// Every accessor checks the index, so an index outside 0 to kCount - 1 aborts.
void checkNumber(int n) {
  if (n < 0 || n >= kCount) std::abort();  // a programming error, even at crash time
}

}  // namespace

int ThreadState::registerCount() { return kCount; }

const char* ThreadState::registerName(int n) {
  checkNumber(n);
  return kNames[n];
}

bool ThreadState::has(int n) const {
  checkNumber(n);
  // Bit n of valid_ tells whether register n was set: set(3, v) ORs in 8, and clear(3) removes
  // that bit and zeroes the value.
  return (valid_ >> n) & 1;
}

std::uint64_t ThreadState::get(int n) const {
  checkNumber(n);
  return regs_[n];
}

void ThreadState::set(int n, std::uint64_t value) {
  checkNumber(n);
  regs_[n] = value;
  valid_ |= 1ULL << n;
}

void ThreadState::clear(int n) {
  checkNumber(n);
  valid_ &= ~(1ULL << n);
  regs_[n] = 0;
}

ThreadState ThreadState::fromUserContext(const void* userContext) {
  ThreadState s;
  const auto* uc = static_cast<const ucontext_t*>(userContext);
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  // Maps table index to gregs index: index 0 (rip) reads gregs[REG_RIP], and the last index
  // (rflags) reads REG_EFL.
  const int order[kCount] = {REG_RIP, REG_RBP, REG_RSP, REG_RAX, REG_RBX, REG_RCX,
                             REG_RDX, REG_RDI, REG_RSI, REG_R8,  REG_R9,  REG_R10,
                             REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_EFL};
  for (int i = 0; i < kCount; ++i) s.set(i, static_cast<std::uint64_t>(g[order[i]]));
#elif defined(__aarch64__)
  const auto& m = uc->uc_mcontext;
  // x29 fills the frame-pointer slot and x30 the lr slot at index 32; x0 to x28 fill indices 3 to
  // 31, and pstate fills index 33.
  s.set(kPc, m.pc);
  s.set(kFp, m.regs[29]);
  s.set(kSp, m.sp);
  for (int i = 0; i <= 28; ++i) s.set(3 + i, m.regs[i]);
  s.set(32, m.regs[30]);
  s.set(33, m.pstate);
#endif
  return s;
}

// Kept out of line with its own frame, so that its frame record is where
// __builtin_frame_address(0) says and holds the caller's frame pointer and
// the return address into the caller.
__attribute__((noinline)) int captureCurrentThread(int (*fn)(const ThreadState&, void*), void* context) {
  ThreadState s;
  auto* frame = static_cast<std::uint64_t*>(__builtin_frame_address(0));
  s.set(ThreadState::kPc, reinterpret_cast<std::uint64_t>(__builtin_return_address(0)));
  // frame[0] is the caller's frame pointer saved in this function's frame record; the stack
  // pointer is taken as the address two words past that record.
  s.set(ThreadState::kFp, frame[0]);
  s.set(ThreadState::kSp, reinterpret_cast<std::uint64_t>(frame + 2));
#if defined(__x86_64__)
  std::uint64_t rbx, r12, r13, r14, r15;
  // The callee-saved registers are read directly into the rbx and r12 to r15 slots.
  asm volatile("mov %%rbx, %0\n\tmov %%r12, %1\n\tmov %%r13, %2\n\tmov %%r14, %3\n\tmov %%r15, %4"
               : "=m"(rbx), "=m"(r12), "=m"(r13), "=m"(r14), "=m"(r15));
  s.set(4, rbx);
  s.set(13, r12);
  s.set(14, r13);
  s.set(15, r14);
  s.set(16, r15);
#elif defined(__aarch64__)
  // frame[1] is the saved link register, the return address into the caller.
  s.set(32, frame[1]);
#endif
  const int result = fn(s, context);
  asm volatile("" ::: "memory");  // no tail call: the frame must stay
  return result;
}

}  // namespace analytics::crash
