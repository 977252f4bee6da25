#include "platform/gfx/detail/PngPreinflate.h"

#include "platform/gfx/detail/DeflateWalk.h"

#include <libdeflate.h>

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
  std::vector<std::string_view> chunks;  // every whole chunk's type and data, in order
};

// The ancillary chunks whose contents libpng inflates too. Told to leave
// the image data's Adler-32, zlib leaves theirs as well, so a file with one
// is left to libpng as it is.
bool inflatedByLibpng(std::string_view type) { return type == "iCCP" || type == "zTXt" || type == "iTXt"; }

// Finds the chunks from the signature to IEND. Nothing when the file has
// no IDAT run, more than one, a run cut short or a chunk libpng inflates.
// A cut after the run ends the search: libpng reads that part as it is.
// No checksum is looked at yet (criticalChunksWhole).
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
    found.chunks.push_back(png.substr(at + 4, 4 + size_t(length)));
    if (type == "IEND") break;
    at += 12 + size_t(length);
  }
  if (found.data.empty()) return std::nullopt;
  return found;
}

// Whether every whole critical chunk holds to its CRC-32.
bool criticalChunksWhole(std::string_view png, const ImageDataChunks& chunks) {
  for (std::string_view typeAndData : chunks.chunks) {
    if ((static_cast<unsigned char>(typeAndData[0]) & 0x20) != 0) continue;  // ancillary: libpng's to check
    const size_t crcAt = size_t(typeAndData.data() - png.data()) + typeAndData.size();
    if (libdeflate_crc32(0, typeAndData.data(), typeAndData.size()) != bigEndian32(png, crcAt)) return false;
  }
  return true;
}

// A zlib header zlib takes: deflate, no preset dictionary, its check
// right, and the full 32 KB window.
bool fullWindowHeader(const uint8_t head[kZlibHead]) {
  return head[0] == 0x78 && (head[1] & 0x20) == 0 && (head[0] * 256 + head[1]) % 31 == 0;
}

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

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
  uint64_t streamBytes = 0;
  for (std::string_view d : chunks->data) streamBytes += d.size();
  // Sizes first: nothing is summed or joined for a stream left to libpng.
  if (streamBytes < kZlibHead + kAdler || streamBytes > total / kMinInflation) return nullptr;
  if (!criticalChunksWhole(png, *chunks)) return nullptr;
  std::string joined;
  std::string_view stream = chunks->data.front();
  if (chunks->data.size() > 1) {
    joined.reserve(streamBytes);
    for (std::string_view d : chunks->data) joined.append(d);
    stream = joined;
  }
  const auto asBytes = [](std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); };
  const std::string_view header = stream.substr(0, kZlibHead), adler = stream.substr(stream.size() - kAdler);
  const std::string_view raw = stream.substr(kZlibHead, stream.size() - kZlibHead - kAdler);
  if (!fullWindowHeader(asBytes(header)) || walkDeflate(raw, total) != DeflateWalk::Taken) return nullptr;

  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
  std::unique_ptr<PreinflatedPng> out(new (std::nothrow) PreinflatedPng);
  if (!inflater || !out) return nullptr;
  out->rows_.reset(new (std::nothrow) uint8_t[total]);
  if (!out->rows_) return nullptr;
  size_t used = 0, made = 0;
  if (libdeflate_deflate_decompress_ex(inflater.get(), raw.data(), raw.size(), out->rows_.get(), total, &used, &made) !=
          LIBDEFLATE_SUCCESS ||
      used != raw.size() || made != total || libdeflate_adler32(1, out->rows_.get(), total) != bigEndian32(adler, 0))
    return nullptr;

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
    if (first) at = putBytes(at, header);
    *at++ = static_cast<char>(last ? 1 : 0);  // BFINAL, stored
    *at++ = static_cast<char>(n & 0xff);
    *at++ = static_cast<char>(n >> 8);
    *at++ = static_cast<char>(~n & 0xff);
    *at++ = static_cast<char>((~n >> 8) & 0xff);
    out->pieces_.emplace_back(head, size_t(at - head));
    out->pieces_.emplace_back(reinterpret_cast<const char*>(out->rows_.get()) + from, n);
    char* tail = at;
    if (last) at = putBytes(at, adler);
    at = putBigEndian32(at, 0);  // libpng is told not to look
    out->pieces_.emplace_back(tail, size_t(at - tail));
  }
  out->pieces_.push_back(png.substr(chunks->after));
  return out;
}

}  // namespace plat::detail
