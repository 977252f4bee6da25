#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "analytics/crash/AsyncFile.h"
#include "analytics/crash/AsyncList.h"
#include "analytics/crash/FrameCursor.h"
#include "analytics/crash/SafeMemory.h"
#include "support/TestEnvironment.h"

namespace crash = analytics::crash;

namespace {

TEST(AsyncList, ARemovedNodeIsParkedWhileReadAndReusedOnlyOnceNobodyReads) {
  crash::AsyncList<int> list;
  list.append(1);
  list.append(2);
  list.setReading(true);
  auto* standing = list.next(nullptr);  // a reader stands on the first entry
  list.remove(standing);
  EXPECT_EQ(list.parkedCount(), 1u);
  // An append while the reader is still inside takes a new node: the reader
  // keeps its value and can still walk on to the rest of the list.
  list.append(3);
  EXPECT_EQ(standing->value, 1);
  ASSERT_NE(list.next(standing), nullptr);
  EXPECT_EQ(list.next(standing)->value, 2);
  EXPECT_EQ(list.parkedCount(), 1u);
  list.setReading(false);
  list.append(4);  // now the parked node is taken again
  EXPECT_EQ(list.parkedCount(), 0u);
  std::string order;
  for (auto* n = list.next(nullptr); n; n = list.next(n)) order += std::to_string(n->value);
  EXPECT_EQ(order, "234");
}

TEST(AsyncList, PrependAndRemoveKeepTheLinks) {
  crash::AsyncList<int> list;
  list.append(2);
  list.prepend(1);
  list.append(3);
  EXPECT_TRUE(list.removeFirst([](int v) { return v == 3; }));
  list.append(4);
  EXPECT_FALSE(list.removeFirst([](int v) { return v == 9; }));
  std::string order;
  for (auto* n = list.next(nullptr); n; n = list.next(n)) order += std::to_string(n->value);
  EXPECT_EQ(order, "124");
}

class AsyncFileTest : public ::testing::Test {
 protected:
  vxtest::TempDir dir;
  int open() { return ::open(dir.file("out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600); }
  off_t size() {
    struct stat st {};
    ::stat(dir.file("out").c_str(), &st);
    return st.st_size;
  }
};

TEST_F(AsyncFileTest, TheLimitRefusesTheByteTooMany) {
  crash::AsyncFile file(open(), 65536);
  std::string block(65535, 'x');
  EXPECT_TRUE(file.write(block.data(), block.size()));
  EXPECT_FALSE(file.write("ab", 2));  // 65537
  EXPECT_TRUE(file.write("a", 1));    // exactly 65536
  EXPECT_TRUE(file.refused());
  EXPECT_TRUE(file.close());
  EXPECT_EQ(size(), 65536);
}

TEST_F(AsyncFileTest, ALargeWriteFlushesTheBufferAndGoesStraightThrough) {
  crash::AsyncFile file(open(), 0);
  EXPECT_TRUE(file.write("0123456789", 10));
  EXPECT_EQ(file.buffered(), 10u);
  std::string big(300, 'y');
  EXPECT_TRUE(file.write(big.data(), big.size()));
  EXPECT_EQ(file.buffered(), 0u);
  EXPECT_EQ(size(), 310);
  EXPECT_TRUE(file.close());
}

TEST(SafeMemory, UnmappedAndOverflowingAddressesAreErrorsNotFaults) {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  munmap(page, 4096);
  int v = 0;
  EXPECT_EQ(crash::safeReadValue(reinterpret_cast<std::uintptr_t>(page), 0, &v), 8);
  EXPECT_EQ(crash::safeReadValue(UINTPTR_MAX - 1, 4, &v), 3);
  const int source = 42;
  EXPECT_EQ(crash::safeReadValue(reinterpret_cast<std::uintptr_t>(&source), 0, &v), 0);
  EXPECT_EQ(v, 42);
}

TEST(FrameCursor, WalksFrameRecordsAndStopsAtALowPcOrANullFramePointer) {
  // Three frame records, each {caller's frame pointer, return address}.
  std::uint64_t records[6];
  records[0] = reinterpret_cast<std::uint64_t>(&records[2]);
  records[1] = 0x500000;
  records[2] = reinterpret_cast<std::uint64_t>(&records[4]);
  records[3] = 4096;  // too low: the end
  records[4] = 0;
  records[5] = 0x600000;
  crash::ThreadState s;
  s.set(crash::ThreadState::kPc, 0x400000);
  s.set(crash::ThreadState::kFp, reinterpret_cast<std::uint64_t>(&records[0]));
  crash::FrameCursor cursor(s);
  std::uint64_t pc = 0;
  ASSERT_EQ(cursor.next(), 0);
  ASSERT_EQ(cursor.getRegister(crash::ThreadState::kPc, &pc), 0);
  EXPECT_EQ(pc, 0x400000u);
  ASSERT_EQ(cursor.next(), 0);
  ASSERT_EQ(cursor.getRegister(crash::ThreadState::kPc, &pc), 0);
  EXPECT_EQ(pc, 0x500000u);
  EXPECT_EQ(cursor.next(), crash::kFrameNoFrames);

  records[3] = 0x700000;  // now the frame pointer 0 ends it
  crash::FrameCursor again(s);
  EXPECT_EQ(again.next(), 0);
  EXPECT_EQ(again.next(), 0);
  EXPECT_EQ(again.next(), 0);
  ASSERT_EQ(again.next(), 0);
  ASSERT_EQ(again.getRegister(crash::ThreadState::kPc, &pc), 0);
  EXPECT_EQ(pc, 0x600000u);
  EXPECT_EQ(again.next(), crash::kFrameNoFrames);
}

// Frame records that do not lead towards the stack's start (one pointing at
// itself, records in a loop) end the walk as corrupt after the frames read
// so far; followed, they would give the same frames over and over, up to
// the writer's cap.
TEST(FrameCursor, RefusesAFrameRecordThatDoesNotLeadTowardsTheStacksStart) {
  // Records at rising addresses, as callers' frames lie on a stack growing down.
  ASSERT_EQ(crash::ThreadState::stackDirection(), crash::ThreadState::kStackGrowsDown);
  std::uint64_t records[6] = {};
  const auto at = [&](int word) { return reinterpret_cast<std::uint64_t>(&records[word]); };
  struct Case {
    const char* what;
    std::uint64_t links[3];  // the caller's frame pointer in each record
    int frames;              // frames given before the walk ends
  } cases[] = {
      {"pointing at itself", {at(0), 0, 0}, 2},
      {"two pointing at each other", {at(2), at(0), 0}, 3},
      {"three in a loop", {at(2), at(4), at(0)}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) {
      records[2 * i] = c.links[i];
      records[2 * i + 1] = 0x500000 + 0x1000 * static_cast<std::uint64_t>(i);
    }
    crash::ThreadState s;
    s.set(crash::ThreadState::kPc, 0x400000);
    s.set(crash::ThreadState::kFp, at(0));
    crash::FrameCursor cursor(s);
    int frames = 0, last = 0;
    while ((last = cursor.next()) == crash::kFrameOk && frames < 64) ++frames;
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(last, crash::kFrameCorrupt);
  }
}

}  // namespace
