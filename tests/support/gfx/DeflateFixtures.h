#pragma once
// Deflate streams written bit by bit, so a test can make one that a given
// inflater refuses and another takes: symbols a code reserves, a code's
// unused codeword, code-length repeats past their end, a window smaller
// than a distance. Each stream's Adler-32 and each chunk's CRC-32 are
// right; only the deflate data is at fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

// Bits in the order deflate packs them: values least significant bit
// first, Huffman codewords most significant bit first.
class DeflateBits {
 public:
  void bits(uint32_t value, int count);
  void codeword(uint32_t code, int length);
  std::string bytes() const;
  // The bits written so far.
  size_t count() const { return out_.size() * 8 + size_t(used_); }

 private:
  void push(unsigned bit);
  std::string out_;
  unsigned partial_ = 0;
  int used_ = 0;
};

// A canonical Huffman code from its codeword lengths (0: no codeword).
struct HuffmanCode {
  explicit HuffmanCode(std::vector<int> lengths);
  // The code's lengths for `count` symbols, those of `set` given, the rest 0.
  static HuffmanCode of(size_t count, const std::vector<std::pair<int, int>>& set);
  static HuffmanCode fixedLiterals();   // deflate's fixed codes, all 288
  static HuffmanCode fixedDistances();  // and all 32
  void put(DeflateBits& out, int symbol) const;
  std::vector<int> lengths;
  std::vector<uint32_t> codes;
};

// A symbol of a dynamic block's code-length code: a length (0-15), or a
// repeat of `count` (16: the last length, 17 and 18: zeros).
struct CodeLengthItem {
  int symbol;
  int count = 1;
};
// What writes `lengths`: zeros in runs (18, else 17), other lengths one by
// one.
std::vector<CodeLengthItem> codeLengthItems(const std::vector<int>& lengths);

// One block's symbols, written with its codes into `out`.
struct DeflateBlock {
  DeflateBits& out;
  HuffmanCode literals, distances;
  // A fixed-code block's header, or a dynamic block's with its code lengths
  // (written with a complete code of all 19 code-length symbols, zeros in
  // runs); `overrun` zeros past the lengths the header declares go in the
  // last run.
  static DeflateBlock fixed(DeflateBits& out, bool final);
  static DeflateBlock dynamic(DeflateBits& out, bool final, HuffmanCode literals, HuffmanCode distances,
                              size_t overrun = 0);
  // A dynamic block's header as given: HLIT and HDIST from the codes' sizes,
  // the code-length code `lengthCode` (19 lengths) and the `items` it
  // writes, which need not match the codes.
  static DeflateBlock dynamic(DeflateBits& out, bool final, HuffmanCode literals, HuffmanCode distances,
                              const HuffmanCode& lengthCode, const std::vector<CodeLengthItem>& items);
  void literal(int value) { literals.put(out, value); }
  void length(int symbol, uint32_t extra = 0, int extraBits = 0);
  void distance(int symbol, uint32_t extra = 0, int extraBits = 0);
  void end() { literals.put(out, 256); }
  // `n` zero bytes: a literal, matches of 258 at distance 1, literals.
  void zeros(size_t n);
};

// The zlib stream of `deflate` behind header byte `cmf` (its check byte
// made right), with the Adler-32 of `n` zero bytes.
std::string zlibStreamOfZeros(uint8_t cmf, const std::string& deflate, size_t n);

}  // namespace vxtest
