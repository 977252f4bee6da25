#pragma once
// A PNG's image data inflated in one call before libpng reads the file.
//
// libpng inflates the image data through zlib a row at a time. zlib copies
// a match that repeats the bytes just written (the runs of flat colour pose
// layers are made of) one byte after another, each waiting for the last,
// and adds up its Adler-32 a byte at a time: about a millisecond for a
// 640 x 854 layer. libdeflate inflates the same stream and checks the same
// Adler-32 in a tenth of that, but it takes streams zlib refuses (reserved
// symbols, a code's unused codeword, code-length repeats past their end,
// distances past a small window). So the stream is first walked by zlib's
// rules (DeflateWalk.h), symbol by symbol without writing a byte, which
// costs little where matches are long; only a stream zlib takes is
// inflated by libdeflate. libpng is then handed the file with its image
// data in deflate's stored blocks (the inflated bytes as they are, which
// zlib copies through) and still unfilters and converts every row itself.
// No check is lost: the walk holds the deflate data to zlib's rules,
// libdeflate the stream to its Adler-32 (zlib is told to leave it), this
// code every critical chunk to its CRC-32 (libpng is told to leave those,
// as the stored blocks it reads are not the file's), and libpng checks the
// ancillary chunks as before.
//
// Only a plain file takes this road: not interlaced, its IDAT chunks in one
// run, every critical chunk's CRC-32 right, no other chunk libpng inflates
// (iCCP, zTXt, iTXt: zlib would leave their Adler-32s too), a stream with
// the full 32 KB window (with a smaller one, which distances zlib takes
// depends on how much libpng asks of it a call), walked to its end within
// a symbol for every kBytesPerSymbol bytes, inflating to exactly the rows
// its header gives with nothing after it, the rows within
// kMaxPreinflatedBytes and the stream within a kMinInflation-th of them
// (sizes are looked at before any checksum is computed). Any other file is
// read by libpng as it is, so that every refusal and warning stays
// libpng's own. Runs on the caller's thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace plat::detail {

// The inflated rows held at once beside the picture, and the stream
// gathered from its IDAT chunks: at most 4 MB, a 1024 x 1023 picture of 8-bit
// RGBA with its filter bytes, more than a pose layer's 640 x 854. The saving
// is a small part of a large picture's decode and the rows would cost as
// much memory as the picture, so a larger picture streams through zlib as
// libpng reads it alone.
inline constexpr uint64_t kMaxPreinflatedBytes = uint64_t{4} << 20;

// The rows at least this many times the stream. Below it the stream holds
// too few long matches for the walk and one call of libdeflate to win back
// their cost against zlib: stored blocks (as large as their rows), literals
// and the short matches of noise, which libpng alone streams sooner. With
// the rows within kMaxPreinflatedBytes it also caps the stream gathered from
// the IDAT chunks, at 256 KB.
inline constexpr uint64_t kMinInflation = 16;

// Bytes read in order from pieces of memory that outlive the reader.
class PieceReader {
 public:
  PieceReader() = default;
  explicit PieceReader(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {}
  // Copies up to `count` bytes; fewer only at the end.
  size_t read(uint8_t* out, size_t count);

 private:
  std::vector<std::string_view> pieces_;
  size_t piece_ = 0, offset_ = 0;
};

class PreinflatedPng {
 public:
  // Null when `png` does not take this road (see above) or the memory for
  // its rows cannot be had. `png` must outlive the result.
  static std::unique_ptr<PreinflatedPng> from(std::string_view png);

  // The file as libpng is to read it: its own bytes up to the first IDAT,
  // the rows as stored blocks in IDAT chunks, its own bytes from the end of
  // the last IDAT. The stored chunks' CRC-32s are not computed.
  PieceReader reader() const { return PieceReader(pieces_); }

 private:
  PreinflatedPng() = default;
  std::unique_ptr<uint8_t[]> rows_;
  std::unique_ptr<char[]> framing_;  // chunk headers, block headers, the zlib header and trailer
  std::vector<std::string_view> pieces_;
};

}  // namespace plat::detail
