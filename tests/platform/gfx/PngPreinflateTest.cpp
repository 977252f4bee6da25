// The image data inflated ahead of libpng: which files take that road, and
// that what libpng then reads is the file with its image data, the same
// bytes, in stored blocks. Every other file is left to libpng as it is
// (ImageCodecTest holds the decoder's outcomes for them).

#include "platform/gfx/detail/PngPreinflate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PictureFixtures.h"

using plat::detail::PreinflatedPng;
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

// The chunks around the image data, and the image data's inflated bytes,
// for a file whose IDATs hold stored blocks.
struct Parts {
  std::vector<PngChunk> before, after;
  std::string rows;
};
Parts partsOf(const std::string& png) {
  Parts parts;
  std::string stream;
  for (const PngChunk& c : vxtest::pngChunks(png)) {
    if (c.type == "IDAT") stream += c.data;
    else (stream.empty() ? parts.before : parts.after).push_back(c);
  }
  parts.rows = vxtest::storedZlibContents(stream);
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

}  // namespace

TEST(PngPreinflate, PlainFilesTakeTheRoadAndOthersAreLeftToLibpng) {
  PngFixture f;
  f.colour = vxtest::PngColour::Rgba;
  f.width = 300;
  f.height = 250;  // more rows than one stored block holds
  f.stored = true;
  const std::string stored = vxtest::makePng(f).bytes;
  f.stored = false;
  const std::string deflated = vxtest::makePng(f).bytes;
  f.interlaced = true;
  const std::string interlaced = vxtest::makePng(f).bytes;
  f.interlaced = false;
  f.colour = vxtest::PngColour::Palette;
  f.depth = 2;
  const std::string palette = vxtest::makePng(f).bytes;

  const Parts plain = partsOf(stored);
  ASSERT_EQ(plain.rows.size(), size_t(250) * (1 + 300 * 4));
  auto withRows = [&](const std::string& rows, const std::string& after = "") {
    std::vector<PngChunk> chunks = plain.before;
    chunks.push_back({"IDAT", vxtest::storedZlibStream(rows) + after});
    chunks.insert(chunks.end(), plain.after.begin(), plain.after.end());
    return vxtest::pngOfChunks(chunks);
  };
  std::string adlerWrong = withRows(plain.rows);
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
  } cases[] = {
      {"stored", stored, true},
      {"deflated", deflated, true},
      {"palette, 2-bit", palette, true},
      {"an ancillary chunk with a wrong CRC-32 (libpng's to warn of)", withCrcChanged(withChunkAfterHeader(stored, text), "tEXt"),
       true},
      {"interlaced", interlaced, false},
      {"compressed text (libpng inflates it)", withChunkAfterHeader(stored, {"zTXt", deflatedText}), false},
      {"a colour profile (libpng inflates it)", withChunkAfterHeader(stored, {"iCCP", deflatedText}), false},
      {"international text", withChunkAfterHeader(stored, {"iTXt", std::string("Title\0\0\0\0\0pose", 12)}), false},
      {"IHDR's CRC-32 wrong", withCrcChanged(stored, "IHDR"), false},
      {"an IDAT's CRC-32 wrong", withCrcChanged(stored, "IDAT"), false},
      {"IEND's CRC-32 wrong", withCrcChanged(stored, "IEND"), false},
      {"the stream's Adler-32 wrong", adlerWrong, false},
      {"a row short", withRows(plain.rows.substr(0, plain.rows.size() - 1201)), false},
      {"a row past the picture", withRows(plain.rows + plain.rows.substr(0, 1201)), false},
      {"bytes after the stream", withRows(plain.rows, "more"), false},
      {"cut inside the image data", stored.substr(0, stored.size() / 2), false},
      {"no image data", vxtest::pngOfChunks({plain.before.front(), {"IEND", ""}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto preinflated = PreinflatedPng::from(c.bytes);
    EXPECT_EQ(preinflated != nullptr, c.taken);
  }

  // What libpng reads of the stored file: its own chunks around the image
  // data, and the image data's bytes as they were.
  const auto preinflated = PreinflatedPng::from(stored);
  ASSERT_TRUE(preinflated);
  const Parts read = partsOf(readAll(preinflated->reader()));
  EXPECT_TRUE(sameChunks(read.before, plain.before));
  EXPECT_TRUE(sameChunks(read.after, plain.after));
  EXPECT_TRUE(read.rows == plain.rows);
}

// A file cut after its image data (IEND missing) still takes the road: the
// cut is libpng's to find, in the file's own bytes after the image data.
TEST(PngPreinflate, ACutAfterTheImageDataIsLeftInPlace) {
  PngFixture f;
  f.width = 20;
  f.height = 10;
  f.stored = true;
  const std::string png = vxtest::makePng(f).bytes;
  const std::string cut = png.substr(0, png.size() - 6);
  const auto preinflated = PreinflatedPng::from(cut);
  ASSERT_TRUE(preinflated);
  const std::string read = readAll(preinflated->reader());
  EXPECT_EQ(read.substr(read.size() - 6), cut.substr(cut.size() - 6));
  EXPECT_EQ(partsOf(read).rows, partsOf(png).rows);
}
