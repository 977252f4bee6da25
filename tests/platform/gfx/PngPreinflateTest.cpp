// The image data inflated ahead of libpng: which files take that road, and
// that what libpng then reads is the file with its image data, the same
// bytes, in stored blocks. Every other file is left to libpng as it is
// (ImageCodecTest holds the decoder's outcomes for them).

#include "platform/gfx/detail/PngPreinflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/gfx/DeflateFixtures.h"
#include "PictureFixtures.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "support/AddressSpaceLimit.h"

using plat::detail::PreinflatedPng;
using vxtest::DeflateBits;
using vxtest::DeflateBlock;
using vxtest::HuffmanCode;
using vxtest::PngChunk;
using vxtest::PngFixture;

namespace {

// Everything a reader gives, taken in reads of uneven sizes as libpng's are.
std::string readAll(plat::detail::PieceReader reader) {
  std::string out;
  const size_t sizes[] = {8, 4, 4, 13, 4, 8192, 1, 65536};
  for (size_t i = 0;; ++i) {
    std::string part(sizes[i % std::size(sizes)], '\0');
    const size_t got = reader.read(reinterpret_cast<uint8_t*>(part.data()), part.size());
    out.append(part, 0, got);
    if (got < part.size()) return out;
  }
}

// The chunks around the image data, and the image data's stream.
struct Parts {
  std::vector<PngChunk> before, after;
  std::string stream;
};
Parts partsOf(const std::string& png) {
  Parts parts;
  for (const PngChunk& c : vxtest::pngChunks(png)) {
    if (c.type == "IDAT") parts.stream += c.data;
    else (parts.stream.empty() ? parts.before : parts.after).push_back(c);
  }
  return parts;
}

bool sameChunks(const std::vector<PngChunk>& a, const std::vector<PngChunk>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].data != b[i].data) return false;
  return true;
}

std::string withChunkAfterHeader(const std::string& png, const PngChunk& chunk) {
  auto chunks = vxtest::pngChunks(png);
  chunks.insert(chunks.begin() + 1, chunk);
  return vxtest::pngOfChunks(chunks);
}

// `png` with the checksum of its first `type` chunk changed.
std::string withCrcChanged(std::string png, const char* type) {
  const size_t at = png.find(type);
  const size_t length = (size_t(uint8_t(png[at - 2])) << 8) | uint8_t(png[at - 1]);
  png[at + 4 + length] = char(png[at + 4 + length] ^ 0x01);
  return png;
}

// An 8 x `height` RGBA file of zero bytes (each row's filter byte and its
// pixels) whose stream is one block, written by `body` between the block's
// header and its end. libdeflate inflates each such stream below to exactly
// those rows; zlib refuses it.
constexpr size_t kRowBytes = 1 + 8 * 4;
template <class Body>
std::string zerosPng(uint32_t height, uint8_t cmf, DeflateBlock (*start)(DeflateBits&), Body body) {
  DeflateBits bits;
  DeflateBlock block = start(bits);
  body(block);
  block.end();
  return vxtest::pngOfStream(8, height, 8, vxtest::PngColour::Rgba, vxtest::zlibStreamOfZeros(cmf, bits.bytes(), kRowBytes * height));
}
DeflateBlock fixedBlock(DeflateBits& out) { return DeflateBlock::fixed(out, true); }
// A dynamic block of literal 0 in one bit, the end and length 3 (symbol
// 257) in two, with `distances` and `literals` codes for HLIT symbols.
template <size_t kLiterals, size_t kOverrun>
DeflateBlock dynamicBlockWith(DeflateBits& out, HuffmanCode distances) {
  return DeflateBlock::dynamic(out, true, HuffmanCode::of(kLiterals, {{0, 1}, {256, 2}, {257, 2}}), std::move(distances),
                               kOverrun);
}
void zeroLiterals(DeflateBlock& b, int count) {
  for (int i = 0; i < count; ++i) b.literal(0);
}

// `height` rows of `rowBytes` (the filter byte included), zero but for
// `seeded` bytes after each filter byte.
std::string seededRows(size_t rowBytes, uint32_t height, size_t seeded) {
  std::string rows(rowBytes * height, '\0');
  uint32_t seed = 1;
  for (uint32_t y = 0; y < height; ++y)
    for (size_t i = 1; i <= seeded; ++i) rows[y * rowBytes + i] = char((seed = seed * 1103515245u + 12345u) >> 24);
  return rows;
}

std::string zlibStreamOf(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                      uLong(raw.size()), 6),
            Z_OK);
  out.resize(size);
  return out;
}

// `png` with IHDR's byte `at` (of its data) set to `value`, its CRC-32 made
// to match.
std::string withHeaderByte(const std::string& png, size_t at, char value) {
  auto chunks = vxtest::pngChunks(png);
  chunks.front().data[at] = value;
  return vxtest::pngOfChunks(chunks);
}

// A `side` x `side` RGBA file that deflates well but not past what the
// decode budget believes: rows of zeros, each with 64 seeded bytes.
std::string largeRgbaPng(uint32_t side) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 1), Z_OK);
  std::string row(1 + size_t(side) * 4, '\0'), stream;
  uint32_t seed = 1;
  char out[1 << 16];
  for (uint32_t y = 0; y < side; ++y) {
    for (size_t i = 1; i <= 64; ++i) row[i] = char((seed = seed * 1103515245u + 12345u) >> 24);
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = uInt(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, y + 1 == side ? Z_FINISH : Z_NO_FLUSH);
      stream.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return vxtest::pngOfStream(side, side, 8, vxtest::PngColour::Rgba, stream);
}

}  // namespace

TEST(PngPreinflate, PlainFilesTakeTheRoadAndOthersAreLeftToLibpng) {
  // A plain file: 300 x 250 RGBA, more rows than one stored block holds,
  // deflated to a symbol for every hundred bytes or so.
  constexpr size_t kRowBytes = 1 + 300 * 4;
  const std::string rows = seededRows(kRowBytes, 250, 4);
  auto withRows = [&](const std::string& r, const std::string& after = "") {
    return vxtest::pngOfStream(300, 250, 8, vxtest::PngColour::Rgba, zlibStreamOf(r) + after);
  };
  const std::string plainPng = withRows(rows);
  const Parts plain = partsOf(plainPng);
  PngFixture f;
  f.colour = vxtest::PngColour::Rgba;
  f.width = 300;
  f.height = 250;
  f.stored = true;
  const std::string stored = vxtest::makePng(f).bytes;
  f.stored = false;
  const std::string noise = vxtest::makePng(f).bytes;
  std::string adlerWrong = plainPng;
  {
    auto chunks = vxtest::pngChunks(adlerWrong);
    for (auto& c : chunks)
      if (c.type == "IDAT") c.data.back() = char(c.data.back() ^ 0x01);
    adlerWrong = vxtest::pngOfChunks(chunks);
  }
  const PngChunk text{"tEXt", std::string("Title\0pose", 10)};
  const std::string deflatedText = std::string("Title\0\0", 7) + vxtest::storedZlibStream("pose");

  const struct {
    const char* name;
    std::string bytes;
    bool taken;
    const char* libpngSays = nullptr;  // the refusal libpng alone logs
  } cases[] = {
      {"plain", plainPng, true},
      {"in IDAT chunks of 100 bytes",
       vxtest::pngOfStream(300, 250, 8, vxtest::PngColour::Rgba, zlibStreamOf(rows), {}, 100), true},
      {"palette, 2-bit",
       vxtest::pngOfStream(300, 250, 2, vxtest::PngColour::Palette, zlibStreamOf(std::string(250 * (1 + 75), '\0')),
                   {{"PLTE", std::string(12, '\x7f')}}),
       true},
      {"an ancillary chunk with a wrong CRC-32 (libpng's to warn of)",
       withCrcChanged(withChunkAfterHeader(plainPng, text), "tEXt"), true},
      {"stored blocks (inflating to no more than the stream)", stored, false},
      {"noise (inflating to less than 16 times the stream)", noise, false},
      {"a symbol for every few dozen bytes (walked, it would cost more than it saves)", withRows(seededRows(kRowBytes, 250, 40)),
       false},
      {"interlaced", withHeaderByte(plainPng, 12, 1), false},
      {"compressed text (libpng inflates it)", withChunkAfterHeader(plainPng, {"zTXt", deflatedText}), false},
      {"a colour profile (libpng inflates it)", withChunkAfterHeader(plainPng, {"iCCP", deflatedText}), false},
      {"international text", withChunkAfterHeader(plainPng, {"iTXt", std::string("Title\0\0\0\0\0pose", 12)}),
       false},
      {"IHDR's CRC-32 wrong", withCrcChanged(plainPng, "IHDR"), false},
      {"an IDAT's CRC-32 wrong", withCrcChanged(plainPng, "IDAT"), false},
      {"IEND's CRC-32 wrong", withCrcChanged(plainPng, "IEND"), false},
      {"the stream's Adler-32 wrong", adlerWrong, false},
      {"a row short", withRows(rows.substr(0, rows.size() - kRowBytes)), false},
      {"a row past the picture", withRows(rows + rows.substr(0, kRowBytes)), false},
      {"bytes after the stream", withRows(rows, "more"), false},
      {"cut inside the image data", plainPng.substr(0, plainPng.size() - 40), false},
      {"no image data", vxtest::pngOfChunks({plain.before.front(), {"IEND", ""}}), false},
      {"a literal for every byte (walked, it would cost more than it saves)",
       zerosPng(4, 0x78, fixedBlock, [](DeflateBlock& b) { zeroLiterals(b, 132); }), false},
      // Deflate data zlib refuses and a more lenient inflater takes.
      {"a 256-byte window and a distance of 801",
       zerosPng(32, 0x08, fixedBlock,
                [](DeflateBlock& b) {
                  b.zeros(801);
                  b.length(284, 255 - 227, 5);
                  b.distance(19, 801 - 769, 8);
                }),
       false, "invalid distance too far back"},
      {"reserved length code 286 used",
       zerosPng(8, 0x78, fixedBlock,
                [](DeflateBlock& b) {
                  b.literal(0);
                  b.length(286);
                  b.distance(0);
                  b.zeros(5);
                }),
       false, "invalid literal/length code"},
      {"reserved length code 287 used",
       zerosPng(8, 0x78, fixedBlock,
                [](DeflateBlock& b) {
                  b.literal(0);
                  b.length(287);
                  b.distance(0);
                  b.zeros(5);
                }),
       false, "invalid literal/length code"},
      {"reserved distance code 30 used",
       zerosPng(1000, 0x78, fixedBlock,
                [](DeflateBlock& b) {
                  b.zeros(32769);
                  b.length(284, 231 - 227, 5);
                  b.distance(30, 0, 13);
                }),
       false, "invalid distance code"},
      {"reserved distance code 31 used",
       zerosPng(1497, 0x78, fixedBlock,
                [](DeflateBlock& b) {
                  b.zeros(49153);
                  b.length(284, 248 - 227, 5);
                  b.distance(31, 0, 14);
                }),
       false, "invalid distance code"},
      {"288 length and 32 distance symbols declared",
       zerosPng(4, 0x78,
                [](DeflateBits& out) { return dynamicBlockWith<288, 0>(out, HuffmanCode::of(32, {{0, 1}, {1, 1}})); },
                [](DeflateBlock& b) { zeroLiterals(b, 132); }),
       false, "too many length or distance symbols"},
      {"a code-length repeat past the declared lengths",
       zerosPng(4, 0x78, [](DeflateBits& out) { return dynamicBlockWith<258, 2>(out, HuffmanCode::of(3, {{0, 1}})); },
                [](DeflateBlock& b) { zeroLiterals(b, 132); }),
       false, "invalid bit length repeat"},
      {"the unused codeword of a one-symbol distance code",
       zerosPng(4, 0x78, [](DeflateBits& out) { return dynamicBlockWith<258, 0>(out, HuffmanCode::of(1, {{0, 1}})); },
                [](DeflateBlock& b) {
                  b.literal(0);
                  b.length(257);
                  b.out.bits(1, 1);
                  zeroLiterals(b, 128);
                }),
       false, "invalid distance code"},
      {"the unused codeword of a one-symbol literal/length code",
       zerosPng(4, 0x78,
                [](DeflateBits& out) {
                  DeflateBlock rows = DeflateBlock::fixed(out, false);
                  rows.zeros(132);
                  rows.end();
                  return DeflateBlock::dynamic(out, true, HuffmanCode::of(257, {{256, 1}}), HuffmanCode::of(1, {{0, 1}}));
                },
                [](DeflateBlock& b) { b.out.bits(1, 1); }),
       false, "invalid literal/length code"},
      {"a match after an empty distance code",
       zerosPng(4, 0x78, [](DeflateBits& out) { return dynamicBlockWith<258, 0>(out, HuffmanCode::of(1, {})); },
                [](DeflateBlock& b) {
                  b.literal(0);
                  b.length(257);
                  b.out.bits(0, 1);
                  zeroLiterals(b, 128);
                }),
       false, "invalid distance code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto preinflated = PreinflatedPng::from(c.bytes);
    EXPECT_EQ(preinflated != nullptr, c.taken);
    if (!c.libpngSays) continue;
    plat::LogCapture log;
    auto image = plat::Image::decode(c.bytes);
    EXPECT_FALSE(image);
    EXPECT_TRUE(log.contains(std::string("PNG: IDAT: ") + c.libpngSays));
  }

  // What libpng reads of the plain file: its own chunks around the image
  // data, and the image data's bytes in stored blocks.
  const auto preinflated = PreinflatedPng::from(plainPng);
  ASSERT_TRUE(preinflated);
  const Parts read = partsOf(readAll(preinflated->reader()));
  EXPECT_TRUE(sameChunks(read.before, plain.before));
  EXPECT_TRUE(sameChunks(read.after, plain.after));
  EXPECT_TRUE(vxtest::storedZlibContents(read.stream) == rows);
}

// A file cut after its image data (IEND missing) still takes the road: the
// cut is libpng's to find, in the file's own bytes after the image data.
TEST(PngPreinflate, ACutAfterTheImageDataIsLeftInPlace) {
  const std::string rows = seededRows(1 + 200 * 4, 100, 4);
  const std::string png = vxtest::pngOfStream(200, 100, 8, vxtest::PngColour::Rgba, zlibStreamOf(rows));
  const std::string cut = png.substr(0, png.size() - 6);
  const auto preinflated = PreinflatedPng::from(cut);
  ASSERT_TRUE(preinflated);
  const std::string read = readAll(preinflated->reader());
  EXPECT_EQ(read.substr(read.size() - 6), cut.substr(cut.size() - 6));
  EXPECT_EQ(vxtest::storedZlibContents(partsOf(read).stream), rows);
}

// A small picture whose image data runs to megabytes (its rows made by one
// block, thousands of empty blocks after it) is left to libpng, which
// streams it: the data is never gathered in one piece.
TEST(PngPreinflate, ImageDataFarLargerThanItsRowsIsNeverGathered) {
  constexpr uint32_t kSide = 64;
  constexpr size_t kRows = kSide * (1 + kSide * 4);
  DeflateBits bits;
  DeflateBlock rows = DeflateBlock::fixed(bits, false);
  rows.zeros(kRows);
  rows.end();
  bits.bits(0, 3);  // a stored block, empty: its length after the padding
  std::string deflate = bits.bytes() + std::string("\0\0\xff\xff", 4);
  std::string empty("\0\0\0\xff\xff", 5);
  for (size_t n = 0; n < (size_t{5} << 20) / empty.size(); ++n) deflate += empty;
  deflate += std::string("\x01\0\0\xff\xff", 5);
  const std::string png = vxtest::pngOfStream(kSide, kSide, 8, vxtest::PngColour::Rgba,
                                      vxtest::zlibStreamOfZeros(0x78, deflate, kRows));
  EXPECT_FALSE(PreinflatedPng::from(png));
  EXPECT_TRUE(vxtest::runWithinAddressSpace(size_t{3} << 20, [&] {
    auto image = plat::Image::decode(png);
    return image && (*image)->width() == int(kSide);
  }));
}

// A large picture costs its pixels and little more, as when libpng reads it
// alone: its rows are never held inflated beside it.
TEST(PngPreinflate, ALargePictureCostsLittleMoreThanItsPixels) {
  constexpr uint32_t kSide = 4000;
  const std::string png = largeRgbaPng(kSide);
  const size_t pixels = size_t(kSide) * kSide * 4;
  EXPECT_TRUE(vxtest::runWithinAddressSpace(pixels + (size_t{24} << 20), [&] {
    auto image = plat::Image::decode(png);
    return image && (*image)->width() == int(kSide) && (*image)->height() == int(kSide);
  }));
}
