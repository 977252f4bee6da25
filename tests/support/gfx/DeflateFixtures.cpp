#include "support/gfx/DeflateFixtures.h"

#include "support/gfx/PngChunks.h"

namespace vxtest {

void DeflateBits::bits(uint32_t value, int count) {
  for (int i = 0; i < count; ++i) push((value >> i) & 1);
}

void DeflateBits::codeword(uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) push((code >> i) & 1);
}

std::string DeflateBits::bytes() const { return used_ ? out_ + char(partial_) : out_; }

void DeflateBits::push(unsigned bit) {
  partial_ |= bit << used_;
  if (++used_ == 8) {
    out_ += char(partial_);
    partial_ = 0;
    used_ = 0;
  }
}

HuffmanCode::HuffmanCode(std::vector<int> l) : lengths(std::move(l)), codes(lengths.size()) {
  int count[16] = {};
  for (int n : lengths)
    if (n) ++count[n];
  uint32_t next[16] = {}, code = 0;
  for (int b = 1; b < 16; ++b) next[b] = code = (code + uint32_t(count[b - 1])) << 1;
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
}

HuffmanCode HuffmanCode::of(size_t count, const std::vector<std::pair<int, int>>& set) {
  std::vector<int> l(count, 0);
  for (const auto& [symbol, length] : set) l.at(size_t(symbol)) = length;
  return HuffmanCode(l);
}

HuffmanCode HuffmanCode::fixedLiterals() {
  std::vector<int> l(288);
  for (int s = 0; s < 288; ++s) l[size_t(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return HuffmanCode(l);
}

HuffmanCode HuffmanCode::fixedDistances() { return HuffmanCode(std::vector<int>(32, 5)); }

void HuffmanCode::put(DeflateBits& out, int symbol) const {
  out.codeword(codes.at(size_t(symbol)), lengths.at(size_t(symbol)));
}

DeflateBlock DeflateBlock::fixed(DeflateBits& out, bool final) {
  out.bits(final, 1);
  out.bits(1, 2);
  return {out, HuffmanCode::fixedLiterals(), HuffmanCode::fixedDistances()};
}

std::vector<CodeLengthItem> codeLengthItems(const std::vector<int>& lengths) {
  std::vector<CodeLengthItem> items;
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 0;
    while (i + run < lengths.size() && lengths[i + run] == 0 && run < 138) ++run;
    if (run >= 11) {
      items.push_back({18, int(run)});
    } else if (run >= 3) {
      items.push_back({17, int(run)});
    } else {
      items.push_back({lengths[i]});
      run = 1;
    }
    i += run;
  }
  return items;
}

DeflateBlock DeflateBlock::dynamic(DeflateBits& out, bool final, HuffmanCode literals, HuffmanCode distances,
                                   size_t overrun) {
  std::vector<int> codeLengths(19);
  for (int s = 0; s < 19; ++s) codeLengths[size_t(s)] = s < 13 ? 4 : 5;
  std::vector<int> all = literals.lengths;
  all.insert(all.end(), distances.lengths.begin(), distances.lengths.end());
  all.insert(all.end(), overrun, 0);
  return dynamic(out, final, std::move(literals), std::move(distances), HuffmanCode(codeLengths), codeLengthItems(all));
}

DeflateBlock DeflateBlock::dynamic(DeflateBits& out, bool final, HuffmanCode literals, HuffmanCode distances,
                                   const HuffmanCode& lengthCode, const std::vector<CodeLengthItem>& items) {
  out.bits(final, 1);
  out.bits(2, 2);
  out.bits(uint32_t(literals.lengths.size() - 257), 5);
  out.bits(uint32_t(distances.lengths.size() - 1), 5);
  out.bits(19 - 4, 4);
  for (int s : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15})
    out.bits(uint32_t(lengthCode.lengths.at(size_t(s))), 3);
  for (const CodeLengthItem& item : items) {
    lengthCode.put(out, item.symbol);
    if (item.symbol == 16) out.bits(uint32_t(item.count - 3), 2);
    if (item.symbol == 17) out.bits(uint32_t(item.count - 3), 3);
    if (item.symbol == 18) out.bits(uint32_t(item.count - 11), 7);
  }
  return {out, std::move(literals), std::move(distances)};
}

void DeflateBlock::length(int symbol, uint32_t extra, int extraBits) {
  literals.put(out, symbol);
  out.bits(extra, extraBits);
}

void DeflateBlock::distance(int symbol, uint32_t extra, int extraBits) {
  distances.put(out, symbol);
  out.bits(extra, extraBits);
}

void DeflateBlock::zeros(size_t n) {
  if (n == 0) return;
  literal(0);
  for (--n; n >= 258; n -= 258) {
    length(285);
    distance(0);
  }
  for (; n > 0; --n) literal(0);
}

std::string zlibStreamOfZeros(uint8_t cmf, const std::string& deflate, size_t n) {
  uint8_t flg = 0;
  while ((cmf * 256 + flg) % 31) ++flg;
  std::string s{char(cmf), char(flg)};
  s += deflate;
  const uint32_t adler = uint32_t((n % 65521) << 16) | 1;  // sums of zeros
  for (int i = 0; i < 4; ++i) s += char(adler >> (24 - 8 * i));
  return s;
}

}  // namespace vxtest
