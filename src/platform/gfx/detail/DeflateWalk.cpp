#include "platform/gfx/detail/DeflateWalk.h"

#include <bit>
#include <cstdint>
#include <cstring>

// A reading of deflate after RFC 1951 with zlib's own limits (inflate.c and
// inftrees.c say where zlib is stricter than the RFC). A symbol costs a
// table look-up (a codeword longer than kQuickBits a step a bit), so a
// stream of long matches is walked in a fraction of the time zlib takes to
// copy them; a dense stream is given up early. Nothing is written: lengths
// and distances are counted.

namespace plat::detail {

namespace {

constexpr int kMaxBits = 15;

// The stream's bits, least significant first, through a 64-bit buffer
// filled eight bytes at a time (the bits past the count are the next
// bytes' own, so filling them again changes nothing).
class Bits {
 public:
  explicit Bits(std::string_view data) : data_(data) {}
  // The next `count` bits (at most 16); -1 past the end.
  int32_t take(int count) {
    if (count == 0) return 0;
    if (have_ < count) {
      fill();
      if (have_ < count) return -1;
    }
    const int32_t value = int32_t(buffer_ & ((uint64_t{1} << count) - 1));
    drop(count);
    return value;
  }
  // Up to the next 57 bits, without taking them, and how many there are.
  uint64_t peek() {
    if (have_ < 32) fill();
    return buffer_;
  }
  int available() const { return have_; }
  void drop(int count) {
    buffer_ >>= count;
    have_ -= count;
  }
  void toByte() { drop(have_ % 8); }
  // Skips whole bytes after toByte().
  bool skip(size_t bytes) {
    const size_t buffered = size_t(have_ / 8);
    if (bytes <= buffered) {
      drop(int(bytes * 8));
      return true;
    }
    bytes -= buffered;
    if (bytes > data_.size() - at_) return false;
    at_ += bytes;
    buffer_ = 0;
    have_ = 0;
    return true;
  }
  // The bytes read so far, after toByte().
  size_t byteOffset() const { return at_ - size_t(have_ / 8); }

 private:
  void fill() {
    if (data_.size() - at_ >= 8) {
      uint64_t word;
      std::memcpy(&word, data_.data() + at_, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      buffer_ |= word << have_;
      const int bytes = (63 - have_) >> 3;
      at_ += size_t(bytes);
      have_ += bytes * 8;
      return;
    }
    while (have_ <= 56 && at_ < data_.size()) {
      buffer_ |= uint64_t(static_cast<unsigned char>(data_[at_++])) << have_;
      have_ += 8;
    }
  }
  std::string_view data_;
  size_t at_ = 0;
  uint64_t buffer_ = 0;
  int have_ = 0;
};

// The symbols walked before the walk holds the stream to kBytesPerSymbol
// bytes a symbol so far (a picture's first rows may be its busiest).
constexpr size_t kRateSlack = 1024;

// The symbols between two looks at the pace. A stream whose sparse head
// keeps the rate so far within the budget may end in a dense tail; at
// each look, the rest of the rows at the last window's pace must fit in
// the symbols left, so such a tail costs the walk at most two windows
// (a few per cent of what libpng spends on a 4 MB picture) rather than
// the whole budget. A busy band that the sparse rows after it would pay
// for is given up on too, when it is more than a window long: the
// stream is then left to libpng as it is.
constexpr size_t kPaceWindow = 2048;

// Whether the rows not yet made, at the pace of the last window (`made`
// less `madeBefore` bytes in kPaceWindow symbols), would need more
// symbols than are left.
bool paceOverruns(size_t size, size_t made, size_t madeBefore, size_t symbolsLeft) {
  return (size - made) * kPaceWindow > symbolsLeft * (made - madeBefore);
}

// Codewords this long or shorter are looked up in one step.
constexpr int kQuickBits = 8;

// A canonical code: how many codewords of each length, and the symbols in
// codeword order; the short codewords also in a table indexed by the next
// kQuickBits bits of the stream, so a block costs a few hundred stores and
// a symbol a look-up.
struct Code {
  int16_t count[kMaxBits + 1] = {};
  int16_t symbol[320] = {};
  int16_t longest = 0;
  uint16_t quick[1 << kQuickBits] = {};  // symbol << 4 | length; 0 for a longer codeword or none

  // The codewords left unused (0 for a complete code); -1 when
  // over-subscribed.
  int build(const int16_t* lengths, int n) {
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      left = left * 2 - count[len];
      if (left < 0) return -1;
      if (count[len]) longest = int16_t(len);
    }
    int16_t offsets[kMaxBits + 2] = {};
    for (int len = 1; len <= kMaxBits; ++len) offsets[len + 1] = int16_t(offsets[len] + count[len]);
    for (int s = 0; s < n; ++s)
      if (lengths[s]) symbol[offsets[lengths[s]]++] = int16_t(s);
    // Canonical codewords in order, each stored under its bits as the
    // stream holds them (first bit lowest) with every tail.
    uint32_t codeword = 0;
    int index = 0;
    for (int len = 1; len <= kQuickBits; ++len, codeword <<= 1) {
      for (int k = 0; k < count[len]; ++k, ++codeword, ++index) {
        uint32_t reversed = 0;
        for (int b = 0; b < len; ++b) reversed |= ((codeword >> b) & 1) << (len - 1 - b);
        const uint16_t entry = uint16_t(symbol[index] << 4 | len);
        for (uint32_t at = reversed; at < (1u << kQuickBits); at += 1u << len) quick[at] = entry;
      }
    }
    return left;
  }

  // The next symbol; -1 for a codeword the code does not have, or the end.
  int decode(Bits& in) const {
    const uint64_t bits = in.peek();
    const uint16_t entry = quick[bits & ((1u << kQuickBits) - 1)];
    const int found = entry != 0 && (entry & 15) <= in.available() ? entry : decodeLong(bits, in.available());
    if (found < 0) return -1;
    in.drop(found & 15);
    return found >> 4;
  }

  // A codeword longer than kQuickBits (or one the code does not have), a
  // bit at a time: its symbol << 4 | its length, or -1. Apart from the
  // reader, so that the reader's state stays in registers.
  [[gnu::noinline]] int decodeLong(uint64_t bits, int available) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= longest && len <= available; ++len) {
      code |= int((bits >> (len - 1)) & 1);
      const int n = count[len];
      if (code - n < first) return symbol[index + (code - first)] << 4 | len;
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return -1;
  }
};

// zlib's rule for a literal/length or distance code: complete, or a single
// one-bit codeword (max length 1); a distance code may also be empty.
bool zlibTakes(const Code& code, int left, bool emptyAllowed) {
  if (left == 0) return true;
  if (left < 0) return false;
  if (code.longest == 0) return emptyAllowed;
  return code.longest == 1;
}

constexpr int16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int32_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

}  // namespace

DeflateWalk walkDeflate(std::string_view raw, size_t size) {
  Bits in(raw);
  size_t made = 0, symbols = 0, madeAtLook = 0;
  const size_t symbolBudget = size / kBytesPerSymbol + 1;
  for (bool last = false; !last;) {
    const int32_t head = in.take(3);
    if (head < 0) return DeflateWalk::Refused;
    last = head & 1;
    const int type = head >> 1;
    if (type == 0) {
      in.toByte();
      const int32_t length = in.take(16), inverse = in.take(16);
      if (length < 0 || inverse < 0 || length != (~inverse & 0xffff) || !in.skip(size_t(length))) return DeflateWalk::Refused;
      made += size_t(length);
      if (made > size) return DeflateWalk::Refused;
      continue;
    }
    if (type == 3) return DeflateWalk::Refused;
    int16_t lengths[320] = {};
    int literals = 288, distances = 30;
    if (type == 1) {
      for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
      for (int s = 0; s < 32; ++s) lengths[288 + s] = 5;  // 30 and 31 invalid, as in zlib's table
    } else {
      const int32_t hlit = in.take(5), hdist = in.take(5), hclen = in.take(4);
      if (hclen < 0) return DeflateWalk::Refused;
      literals = hlit + 257;
      distances = hdist + 1;
      if (literals > 286 || distances > 30) return DeflateWalk::Refused;
      static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      int16_t codeLengths[19] = {};
      for (int i = 0; i < hclen + 4; ++i) {
        const int32_t l = in.take(3);
        if (l < 0) return DeflateWalk::Refused;
        codeLengths[kOrder[i]] = int16_t(l);
      }
      Code lengthCode;
      if (lengthCode.build(codeLengths, 19) != 0) return DeflateWalk::Refused;
      for (int index = 0; index < literals + distances;) {
        const int symbol = lengthCode.decode(in);
        if (symbol < 0) return DeflateWalk::Refused;
        if (symbol < 16) {
          lengths[index++] = int16_t(symbol);
          continue;
        }
        // 16 repeats the last length 3-6 times, 17 a zero 3-10 times, 18
        // a zero 11-138 times. A repeat cut inside its extra bits ends the
        // stream there, as it does zlib's.
        if (symbol == 16 && index == 0) return DeflateWalk::Refused;
        const int16_t value = symbol == 16 ? lengths[index - 1] : 0;
        const int32_t extra = in.take(symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
        if (extra < 0) return DeflateWalk::Refused;
        int32_t repeat = (symbol == 18 ? 11 : 3) + extra;
        if (index + repeat > literals + distances) return DeflateWalk::Refused;
        while (repeat-- > 0) lengths[index++] = value;
      }
      if (lengths[256] == 0) return DeflateWalk::Refused;
      // The distance lengths move up to their fixed place after the 288.
      for (int s = distances - 1; s >= 0; --s) lengths[288 + s] = lengths[literals + s];
      for (int s = literals; s < 288; ++s) lengths[s] = 0;
    }
    Code literalCode, distanceCode;
    const int literalLeft = literalCode.build(lengths, 288);
    const int distanceLeft = distanceCode.build(lengths + 288, type == 1 ? 32 : distances);
    if (!zlibTakes(literalCode, literalLeft, false) || !zlibTakes(distanceCode, distanceLeft, true))
      return DeflateWalk::Refused;
    for (;;) {
      // Given up at the budget, or sooner once it is plain that the
      // stream so far is too dense (a stream dense throughout costs only
      // its first kRateSlack symbols) or that its pace will not last.
      if (++symbols > symbolBudget || symbols > made / kBytesPerSymbol + kRateSlack) return DeflateWalk::TooDense;
      if (symbols % kPaceWindow == 0) {
        if (paceOverruns(size, made, madeAtLook, symbolBudget - symbols)) return DeflateWalk::TooDense;
        madeAtLook = made;
      }
      const int symbol = literalCode.decode(in);
      if (symbol < 0 || symbol > 285) return DeflateWalk::Refused;
      if (symbol == 256) break;
      if (symbol < 256) {
        if (++made > size) return DeflateWalk::Refused;
        continue;
      }
      const int32_t extra = in.take(kLengthExtra[symbol - 257]);
      const int d = distanceCode.decode(in);
      if (extra < 0 || d < 0 || d > 29) return DeflateWalk::Refused;
      const int32_t distanceExtra = in.take(kDistanceExtra[d]);
      if (distanceExtra < 0 || size_t(kDistanceBase[d] + distanceExtra) > made) return DeflateWalk::Refused;
      made += size_t(kLengthBase[symbol - 257] + extra);
      if (made > size) return DeflateWalk::Refused;
    }
  }
  in.toByte();
  return made == size && in.byteOffset() == raw.size() ? DeflateWalk::Taken : DeflateWalk::Refused;
}

}  // namespace plat::detail
