#include "platform/gfx/detail/PngPreinflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace plat::detail {

namespace {

// Deflate's stored blocks hold at most this many bytes each.
constexpr size_t kStoredBlockBytes = 65535;
constexpr size_t kChunkHead = 8, kBlockHead = 5, kCrc = 4, kZlibHead = 2, kAdler = 4;

uint32_t bigEndian32(std::string_view bytes, size_t at) {
  auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
  return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

char* putBigEndian32(char* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(v >> (24 - 8 * i));
  return out;
}

char* putBytes(char* out, std::string_view bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// The bytes of a row after its filter byte, for IHDR's width, bit depth and
// colour type; 0 for a pairing PNG does not have (libpng refuses it).
uint64_t bytesPerRow(uint64_t width, unsigned depth, unsigned colourType) {
  const bool sixteenOrEight = depth == 8 || depth == 16;
  unsigned channels = 0;
  switch (colourType) {
    case 0: channels = depth == 1 || depth == 2 || depth == 4 || sixteenOrEight ? 1 : 0; break;
    case 2: channels = sixteenOrEight ? 3 : 0; break;
    case 3: channels = depth == 1 || depth == 2 || depth == 4 || depth == 8 ? 1 : 0; break;
    case 4: channels = sixteenOrEight ? 2 : 0; break;
    case 6: channels = sixteenOrEight ? 4 : 0; break;
    default: break;
  }
  return (width * channels * depth + 7) / 8;
}

// Where the image data lies in the file: the IDAT chunks, one run of them.
struct ImageDataChunks {
  size_t first = 0;   // the first IDAT's length field
  size_t after = 0;   // just past the last IDAT's CRC-32
  std::vector<std::string_view> data;
};

// The ancillary chunks whose contents libpng inflates too. Told to leave
// the image data's Adler-32, zlib leaves theirs as well, so a file with one
// is left to libpng as it is.
bool inflatedByLibpng(std::string_view type) { return type == "iCCP" || type == "zTXt" || type == "iTXt"; }

// Walks the chunks from the signature to IEND, holding every whole critical
// chunk to its CRC-32. Nothing when the file has no IDAT run, more than
// one, a run cut short, a critical chunk whose CRC-32 is wrong, or a chunk
// libpng inflates. A cut after the run ends the walk: libpng reads that
// part as it is.
std::optional<ImageDataChunks> imageDataChunks(std::string_view png) {
  ImageDataChunks found;
  bool inRun = false, runEnded = false;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint64_t length = bigEndian32(png, at);
    const std::string_view type = png.substr(at + 4, 4);
    const bool whole = length <= png.size() - at - 12;
    if (type == "IDAT") {
      if (runEnded || !whole) return std::nullopt;
      if (!inRun) found.first = at;
      inRun = true;
      found.data.push_back(png.substr(at + 8, size_t(length)));
      found.after = at + 12 + size_t(length);
    } else if (inRun) {
      inRun = false;
      runEnded = true;
    }
    if (inflatedByLibpng(type)) return std::nullopt;
    if (!whole) break;
    const bool critical = (static_cast<unsigned char>(type[0]) & 0x20) == 0;
    if (critical) {
      const std::string_view typeAndData = png.substr(at + 4, 4 + size_t(length));
      const uint32_t crc = libdeflate_crc32(0, typeAndData.data(), typeAndData.size());
      if (crc != bigEndian32(png, at + 8 + size_t(length))) return std::nullopt;
    }
    if (type == "IEND") break;
    at += 12 + size_t(length);
  }
  if (found.data.empty()) return std::nullopt;
  return found;
}

// A zlib header zlib takes: deflate, no preset dictionary, its check
// right, and the full 32 KB window. With a smaller window, which distances
// zlib takes depends on how much it is asked to write in each call (libpng
// asks for a row at a time), so such a stream is left to libpng.
bool fullWindowHeader(const uint8_t head[kZlibHead]) {
  return head[0] == 0x78 && (head[1] & 0x20) == 0 && (head[0] * 256 + head[1]) % 31 == 0;
}

// Inflates the raw deflate data `data` reads next into exactly `size`
// bytes at `out`, and leaves `data` just past the final block. zlib itself
// inflates it, so every stream libpng's zlib refuses is refused here too;
// told the data is raw, it leaves the Adler-32, whose byte-at-a-time sum
// is the slowest part of its work. With the full window and the whole
// output in one buffer, no distance it takes depends on how the calls are
// cut. False for an error, a stream that ends early or one that runs past
// `size`.
bool inflateRaw(PieceReader& data, uint8_t* out, size_t size) {
  constexpr size_t kMostPerCall = size_t{1} << 30;  // zlib counts in unsigned int
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_out = out;
  size_t granted = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0) {
      const std::string_view piece = data.next(kMostPerCall);
      if (piece.empty()) break;
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));  // zlib only reads it
      z.avail_in = uInt(piece.size());
    }
    if (z.avail_out == 0 && granted < size) {
      const size_t grant = std::min(size - granted, kMostPerCall);
      z.avail_out = uInt(grant);
      granted += grant;
    }
    status = inflate(&z, Z_NO_FLUSH);
  }
  data.putBack(z.avail_in);
  const size_t made = granted - z.avail_out;
  inflateEnd(&z);
  return status == Z_STREAM_END && made == size;
}

}  // namespace

std::string_view PieceReader::next(size_t most) {
  while (piece_ < pieces_.size() && offset_ == pieces_[piece_].size()) {
    ++piece_;
    offset_ = 0;
  }
  if (piece_ == pieces_.size()) return {};
  const std::string_view span = pieces_[piece_].substr(offset_, most);
  offset_ += span.size();
  return span;
}

size_t PieceReader::read(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count && piece_ < pieces_.size()) {
    const std::string_view piece = pieces_[piece_];
    const size_t n = std::min(count - done, piece.size() - offset_);
    if (n > 0) std::memcpy(out + done, piece.data() + offset_, n);
    done += n;
    offset_ += n;
    if (offset_ == piece.size()) {
      ++piece_;
      offset_ = 0;
    }
  }
  return done;
}

std::unique_ptr<PreinflatedPng> PreinflatedPng::from(std::string_view png) {
  if (png.size() < 33 || bigEndian32(png, 8) != 13 || png.substr(12, 4) != "IHDR") return nullptr;
  const uint64_t width = bigEndian32(png, 16), height = bigEndian32(png, 20);
  const auto byteAt = [&](size_t at) { return unsigned(static_cast<unsigned char>(png[at])); };
  // Compression, filter method and interlacing: the plain kind only.
  if (width == 0 || height == 0 || byteAt(26) != 0 || byteAt(27) != 0 || byteAt(28) != 0) return nullptr;
  const uint64_t perRow = bytesPerRow(width, byteAt(24), byteAt(25));
  if (perRow == 0 || perRow >= kMaxPreinflatedBytes || height > kMaxPreinflatedBytes / (perRow + 1)) return nullptr;
  const size_t total = size_t(height * (perRow + 1));  // each row with its filter byte

  const auto chunks = imageDataChunks(png);
  if (!chunks) return nullptr;
  std::unique_ptr<PreinflatedPng> out(new (std::nothrow) PreinflatedPng);
  if (!out) return nullptr;
  out->rows_.reset(new (std::nothrow) uint8_t[total]);
  if (!out->rows_) return nullptr;
  // The stream's header, exactly the rows, its Adler-32 and nothing after.
  PieceReader data(chunks->data);
  uint8_t header[kZlibHead], adler[kAdler], after;
  if (data.read(header, kZlibHead) < kZlibHead || !fullWindowHeader(header) || !inflateRaw(data, out->rows_.get(), total) ||
      data.read(adler, kAdler) < kAdler || data.read(&after, 1) != 0)
    return nullptr;
  const auto asText = [](const uint8_t* bytes, size_t n) { return std::string_view(reinterpret_cast<const char*>(bytes), n); };
  if (libdeflate_adler32(1, out->rows_.get(), total) != bigEndian32(asText(adler, kAdler), 0)) return nullptr;

  // One IDAT chunk per stored block; the first carries the stream's own
  // header (libpng reads its window size), the last its Adler-32.
  const size_t blocks = (total + kStoredBlockBytes - 1) / kStoredBlockBytes;
  out->framing_.reset(new (std::nothrow) char[blocks * (kChunkHead + kBlockHead + kCrc) + kZlibHead + kAdler]);
  if (!out->framing_) return nullptr;
  out->pieces_.reserve(3 * blocks + 2);
  out->pieces_.push_back(png.substr(0, chunks->first));
  char* at = out->framing_.get();
  for (size_t b = 0; b < blocks; ++b) {
    const bool first = b == 0, last = b + 1 == blocks;
    const size_t from = b * kStoredBlockBytes, n = std::min(kStoredBlockBytes, total - from);
    const size_t length = (first ? kZlibHead : 0) + kBlockHead + n + (last ? kAdler : 0);
    char* head = at;
    at = putBigEndian32(at, uint32_t(length));
    at = putBytes(at, "IDAT");
    if (first) at = putBytes(at, asText(header, kZlibHead));
    *at++ = static_cast<char>(last ? 1 : 0);  // BFINAL, stored
    *at++ = static_cast<char>(n & 0xff);
    *at++ = static_cast<char>(n >> 8);
    *at++ = static_cast<char>(~n & 0xff);
    *at++ = static_cast<char>((~n >> 8) & 0xff);
    out->pieces_.emplace_back(head, size_t(at - head));
    out->pieces_.emplace_back(reinterpret_cast<const char*>(out->rows_.get()) + from, n);
    char* tail = at;
    if (last) at = putBytes(at, asText(adler, kAdler));
    at = putBigEndian32(at, 0);  // libpng is told not to look
    out->pieces_.emplace_back(tail, size_t(at - tail));
  }
  out->pieces_.push_back(png.substr(chunks->after));
  return out;
}

}  // namespace plat::detail
