// The walk held to zlib rule by rule: raw deflate streams, each breaking
// one of zlib's rules and no other (or keeping to one of the incomplete
// codes zlib allows), judged by the walk and by zlib's own raw inflate.
// Every stream is made of long matches, far within the walk's symbol
// budget, so the walk must answer each one itself: with a rule of its own
// missing, it would take the stream zlib refuses (or refuse the one zlib
// takes), never merely give up on it.

#include "platform/gfx/detail/DeflateWalk.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "support/gfx/DeflateFixtures.h"

using plat::detail::DeflateWalk;
using plat::detail::walkDeflate;
using vxtest::CodeLengthItem;
using vxtest::DeflateBits;
using vxtest::DeflateBlock;
using vxtest::HuffmanCode;

namespace {

// Whether zlib inflates `raw` (no zlib header, a 32 KB window) to exactly
// `size` bytes and ends where it does.
bool zlibTakes(const std::string& raw, size_t size) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  std::string out(size + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = uInt(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const bool taken = rc == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
  inflateEnd(&z);
  return taken;
}

const char* nameOf(DeflateWalk w) {
  switch (w) {
    case DeflateWalk::Taken: return "taken";
    case DeflateWalk::Refused: return "refused";
    case DeflateWalk::TooDense: return "too dense";
  }
  return "?";
}

// A complete code-length code of the six symbols these streams use:
// lengths 0, 1 and 2, and the three repeats. `lengths` gives it otherwise.
HuffmanCode lengthCode(std::vector<std::pair<int, int>> lengths = {{1, 2}, {2, 2}, {18, 2}, {16, 3}, {17, 4},
                                                                   {0, 4}}) {
  return HuffmanCode::of(19, lengths);
}

// Literal 0, the end of block and length 258, for `count` literal/length
// symbols (HLIT + 257), a complete code.
HuffmanCode literalCode(size_t count = 286) { return HuffmanCode::of(count, {{0, 1}, {256, 2}, {285, 2}}); }
// Distances 1 and 2, for `count` distance symbols (HDIST + 1).
HuffmanCode distanceCode(size_t count = 2) { return HuffmanCode::of(count, {{0, 1}, {1, 1}}); }

std::vector<int> lengthsOf(const HuffmanCode& literals, const HuffmanCode& distances) {
  std::vector<int> all = literals.lengths;
  all.insert(all.end(), distances.lengths.begin(), distances.lengths.end());
  return all;
}

DeflateBlock dynamicBlock(DeflateBits& out, HuffmanCode literals, HuffmanCode distances,
                          const HuffmanCode& lengths = lengthCode(), bool final = true) {
  const auto items = vxtest::codeLengthItems(lengthsOf(literals, distances));
  return DeflateBlock::dynamic(out, final, std::move(literals), std::move(distances), lengths, items);
}

// The body every stream below ends with: literal 0, `kMatches` matches of
// 258 bytes at distance 1, the end of block.
constexpr size_t kMatches = 100;
constexpr size_t kRun = 1 + 258 * kMatches;
void run(DeflateBlock& b) {
  b.literal(0);
  for (size_t i = 0; i < kMatches; ++i) {
    b.length(285);
    b.distance(0);
  }
  b.end();
}

// A block of the run, then a last dynamic block of 257 literal/length
// and one distance symbol whose code lengths end in a repeat `symbol` cut
// inside its extra bits: the stream ends there, and fewer bits are left
// than the repeat's extra bits. For 18 those last bits, read as lengths,
// would finish the code lengths as a repeat of ten zeros leaves them and
// end the block (the end of block's one one-bit codeword, no distance
// code), so a walk that took a cut repeat for its shortest would take the
// stream.
void cutRepeat(DeflateBits& o, int symbol) {
  auto rows = DeflateBlock::fixed(o, false);
  run(rows);
  const HuffmanCode code = lengthCode({{18, 1}, {1, 2}, {0, 3}, {16, 4}, {17, 4}});
  const HuffmanCode literals = HuffmanCode::of(257, {{256, 1}});
  const HuffmanCode distances = HuffmanCode::of(1, {});
  std::vector<CodeLengthItem> items;
  if (symbol == 18) {
    // 246 zeros, then (cut) the ten that would leave the end of block's
    // length, a 1, and the distance's, a 0: two bits and three, then the
    // end of block's one. Single zeros (three bits each) before the cut
    // leave those six bits to end the stream's last byte.
    const size_t header = o.count() + 3 + 5 + 5 + 4 + 19 * 3;
    size_t singles = 0;
    while ((header + 2 * 8 + 3 * singles + 1 + 6) % 8 != 0) ++singles;
    items = {{18, 138}, {18, int(108 - singles)}};
    items.insert(items.end(), singles, CodeLengthItem{0});
  } else {
    items = {{1}};
  }
  auto b = DeflateBlock::dynamic(o, true, literals, distances, code, items);
  code.put(o, symbol);
  if (symbol == 18) {
    code.put(o, 1);
    code.put(o, 0);
    b.end();
  } else {
    o.bits(0, symbol == 16 ? 1 : 2);
  }
}

struct Row {
  const char* name;
  std::function<void(DeflateBits&)> write;
  size_t size = kRun;
  bool zlibTakes;  // what the row is made to show; zlib's answer must agree
};

}  // namespace

TEST(DeflateWalk, AgreesWithZlibRuleByRule) {
  const Row rows[] = {
      {"a fixed-code block", [](DeflateBits& o) {
         auto b = DeflateBlock::fixed(o, true);
         run(b);
       }, kRun, true},
      {"a dynamic block", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(), distanceCode());
         run(b);
       }, kRun, true},
      {"a stored block, then a fixed one", [](DeflateBits& o) {
         o.bits(0, 3);
         o.bits(0, 5);
         o.bits(0xfffe0001, 32);  // one byte
         o.bits(0, 8);
         auto b = DeflateBlock::fixed(o, true);
         run(b);
       }, kRun + 1, true},
      {"a stored block whose length's complement is wrong", [](DeflateBits& o) {
         o.bits(1, 3);
         o.bits(0, 5);
         o.bits(0xfffd0001, 32);
         o.bits(0, 8);
       }, 1, false},
      {"a block of the reserved type", [](DeflateBits& o) {
         o.bits(7, 3);
         auto b = DeflateBlock::fixed(o, true);
         run(b);
       }, kRun, false},
      // zlib's limits on a dynamic block's header.
      {"287 literal/length symbols declared", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(287), distanceCode());
         run(b);
       }, kRun, false},
      {"31 distance symbols declared", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(), distanceCode(31));
         run(b);
       }, kRun, false},
      {"a repeat of the last length first", [](DeflateBits& o) {
         const HuffmanCode literals = HuffmanCode::of(286, {{3, 1}, {256, 2}, {285, 2}});
         auto items = vxtest::codeLengthItems(lengthsOf(literals, distanceCode()));
         items.front() = {16, 3};  // literals 0-2 have no codeword: a repeat says so
         auto b = DeflateBlock::dynamic(o, true, literals, distanceCode(), lengthCode(), items);
         b.literal(3);
         for (size_t i = 0; i < kMatches; ++i) {
           b.length(285);
           b.distance(0);
         }
         b.end();
       }, kRun, false},
      {"a repeat past the declared lengths", [](DeflateBits& o) {
         auto items = vxtest::codeLengthItems(lengthsOf(literalCode(), distanceCode(3)));
         items.back() = {17, 3};  // distance 3's zero and two more
         auto b = DeflateBlock::dynamic(o, true, literalCode(), distanceCode(3), lengthCode(), items);
         run(b);
       }, kRun, false},
      {"a code-length code with a codeword unused", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(), distanceCode(), lengthCode({{1, 2}, {2, 2}, {18, 2}}));
         run(b);
       }, kRun, false},
      {"a literal/length code with a codeword unused", [](DeflateBits& o) {
         auto b = dynamicBlock(o, HuffmanCode::of(286, {{0, 2}, {256, 2}, {285, 2}}), distanceCode());
         run(b);
       }, kRun, false},
      {"a distance code with codewords unused", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(), HuffmanCode::of(2, {{0, 2}, {1, 2}}));
         run(b);
       }, kRun, false},
      {"a literal/length code without the end of block", [](DeflateBits& o) {
         // Literals only: taken on, the walk would give up at its budget.
         auto b = dynamicBlock(o, HuffmanCode::of(257, {{0, 1}, {1, 1}}), distanceCode());
         for (int i = 0; i < 64; ++i) b.literal(0);
       }, 8, false},
      // zlib's two incomplete codes, kept to.
      {"a distance code of one one-bit codeword", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(), HuffmanCode::of(1, {{0, 1}}));
         run(b);
       }, kRun, true},
      {"a literal/length code of the end of block alone, in one bit", [](DeflateBits& o) {
         auto rows = DeflateBlock::fixed(o, false);
         run(rows);
         dynamicBlock(o, HuffmanCode::of(257, {{256, 1}}), distanceCode()).end();
       }, kRun, true},
      {"an empty distance code and literals", [](DeflateBits& o) {
         auto rows = DeflateBlock::fixed(o, false);
         run(rows);
         auto b = dynamicBlock(o, HuffmanCode::of(257, {{0, 1}, {256, 1}}), HuffmanCode::of(1, {}));
         b.literal(0);
         b.literal(0);
         b.end();
       }, kRun + 2, true},
      // ... and broken.
      {"the unused codeword of a one-codeword distance code", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(), HuffmanCode::of(1, {{0, 1}}));
         b.literal(0);
         b.length(285);
         o.bits(1, 1);
         b.end();
       }, 259, false},
      {"a match after an empty distance code", [](DeflateBits& o) {
         auto b = dynamicBlock(o, literalCode(), HuffmanCode::of(1, {}));
         b.literal(0);
         b.length(285);
         o.bits(0, 1);
         b.end();
       }, 259, false},
      // A code-length repeat whose extra bits the stream's end cuts.
      {"a repeat of the last length cut in its extra bits", [](DeflateBits& o) { cutRepeat(o, 16); }, kRun, false},
      {"a short run of zeros cut in its extra bits", [](DeflateBits& o) { cutRepeat(o, 17); }, kRun, false},
      {"a long run of zeros cut in its extra bits", [](DeflateBits& o) { cutRepeat(o, 18); }, kRun, false},
      // The symbols themselves.
      {"reserved length symbol 286", [](DeflateBits& o) {
         auto b = DeflateBlock::fixed(o, true);
         b.literal(0);
         b.length(286);
         b.distance(0);
         run(b);
       }, kRun + 1, false},
      {"reserved distance symbol 30", [](DeflateBits& o) {
         auto b = DeflateBlock::fixed(o, true);
         b.literal(0);
         for (size_t i = 0; i < kMatches + 1; ++i) {
           b.length(285);
           b.distance(i < kMatches ? 0 : 30, 0, i < kMatches ? 0 : 13);
         }
         b.end();
       }, kRun + 258, false},
      {"a distance past the start", [](DeflateBits& o) {
         auto b = DeflateBlock::fixed(o, true);
         b.literal(0);
         b.length(257);
         b.distance(1);  // 2 back, after 1 byte
         for (size_t i = 0; i < kMatches; ++i) {
           b.length(285);
           b.distance(0);
         }
         b.end();
       }, kRun + 3, false},
      {"a byte after the last block", [](DeflateBits& o) {
         auto b = DeflateBlock::fixed(o, true);
         run(b);
         o.bits(0, 16);
       }, kRun, false},
      {"a byte short", [](DeflateBits& o) {
         auto b = DeflateBlock::fixed(o, true);
         run(b);
       }, kRun - 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DeflateBits bits;
    row.write(bits);
    const std::string raw = bits.bytes();
    const bool zlib = zlibTakes(raw, row.size);
    ASSERT_EQ(zlib, row.zlibTakes) << "the row is not made as it says";
    const DeflateWalk walked = walkDeflate(raw, row.size);
    EXPECT_STREQ(nameOf(walked), zlib ? "taken" : "refused");
  }
}

// Where the walk stops on a stream whose sparse head keeps its rate within
// the budget: long matches, a run of 5-byte ones, long matches again.
// Gone through to the end, a dense tail cut short would be refused where
// its data ends, and a dense band the long matches after it pay for would
// be taken; both are given up on within a few thousand symbols of the
// dense run, well before the budget. A short dense tail still fits.
TEST(DeflateWalk, GivesUpOnADenseRunThePaceCannotLast) {
  const struct {
    const char* name;
    size_t longBefore, dense, longAfter;
    bool ends;
    size_t size;  // what the stream is said to make
    const char* walked;
  } rows[] = {
      {"a dense tail, cut short", 4000, 6000, 0, false, 1 + 258 * 4000 + 5 * 52000, "too dense"},
      {"a dense band, then long matches", 4000, 6000, 4000, true, 1 + 258 * 8000 + 5 * 6000, "too dense"},
      {"a short dense tail", 4000, 3000, 0, true, 1 + 258 * 4000 + 5 * 3000, "taken"},
      // Under 64 KB the budget (a symbol for every 64 bytes) is stricter
      // than the rate with its slack: about 50 bytes a symbol is too many.
      {"a small dense stream", 100, 450, 0, true, 1 + 258 * 100 + 5 * 450, "too dense"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DeflateBits bits;
    auto b = DeflateBlock::fixed(bits, true);
    b.literal(0);
    const auto matches = [&](size_t count, int lengthSymbol) {
      for (size_t i = 0; i < count; ++i) {
        b.length(lengthSymbol);
        b.distance(0);
      }
    };
    matches(row.longBefore, 285);
    matches(row.dense, 259);
    matches(row.longAfter, 285);
    if (row.ends) b.end();
    const std::string raw = bits.bytes();
    EXPECT_EQ(zlibTakes(raw, row.size), row.ends) << "the row is not made as it says";
    EXPECT_STREQ(nameOf(walkDeflate(raw, row.size)), row.walked);
  }
}
