// PNG decoding with the image data inflated ahead (ours, the road on)
// against libpng reading the same file alone (the road off), in one
// process, on the pictures where the road could cost time: a stream of
// stored blocks, short matches in 15-bit codes, long matches in 15-bit
// codes (the slowest codewords the walk takes), streams too dense for the
// walk (throughout, and only at the end, after its budget is spent) and a
// 4000 x 4000 picture of random alpha; and that large picture against a
// plain libpng row loop that premultiplies into BGRA with a plain loop.
// Each pair should be within 1.05x (the large picture within 1.1x of the
// plain loop). Repetitions are interleaved at random and compared by their
// medians, so load elsewhere on the machine falls on both sides alike.

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/detail/PngCodec.h"
#include "support/gfx/DeflateFixtures.h"
#include "support/gfx/PngChunks.h"

namespace {

using plat::detail::PngRoad;

uint32_t nextSeed(uint32_t& seed) { return seed = seed * 1103515245u + 12345u; }

// A zlib stream of `deflate` (raw) whose rows are `rows`.
std::string zlibStream(const std::string& deflate, const std::string& rows) {
  std::string out = "\x78\x9c" + deflate;
  vxtest::appendBigEndian32(out, uint32_t(adler32(1, reinterpret_cast<const Bytef*>(rows.data()), uInt(rows.size()))));
  return out;
}

std::string rgbaPng(uint32_t width, uint32_t height, const std::string& stream) {
  return vxtest::pngOfStream(width, height, 8, vxtest::PngColour::Rgba, stream);
}

// 1000 x 1000 RGBA noise in stored blocks (zlib at level 0).
std::string storedNoise() {
  constexpr uint32_t kSide = 1000;
  const size_t rowBytes = 1 + kSide * 4;
  std::string rows(rowBytes * kSide, '\0');
  uint32_t seed = 7;
  for (size_t i = 0; i < rows.size(); ++i)
    if (i % rowBytes != 0) rows[i] = char(nextSeed(seed) >> 24);
  uLongf size = compressBound(uLong(rows.size()));
  std::string stream(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                uLong(rows.size()), 0) != Z_OK)
    std::abort();
  stream.resize(size);
  return rgbaPng(kSide, kSide, stream);
}

// 1024 x 1023 RGBA (4 MB of rows, within the road's size) repeating eight
// bytes, written as matches of `lengthSymbol` at distance 8 whose length
// and distance codewords are 15 bits long. The eight bytes are valid
// filter types, so every row's filter byte is one.
std::string matches(int lengthSymbol, int matchLength) {
  constexpr uint32_t kWidth = 1024, kHeight = 1023;
  const size_t total = size_t(kHeight) * (1 + kWidth * 4);
  const char pattern[8] = {0, 1, 2, 3, 4, 0, 1, 2};
  // Literals 0-13 take 1 to 14 bits, the end and the length 15 each;
  // distance 8 (symbol 5, one extra bit) takes 15 bits.
  std::vector<std::pair<int, int>> literals, distances;
  for (int s = 0; s < 14; ++s) literals.push_back({s, s + 1});
  literals.push_back({256, 15});
  literals.push_back({lengthSymbol, 15});
  for (int s = 0, len = 1; s < 16; ++s)
    if (s != 5 && s != 15) distances.push_back({s, len++});
  distances.push_back({15, 15});
  distances.push_back({5, 15});
  vxtest::DeflateBits bits;
  auto block = vxtest::DeflateBlock::dynamic(bits, true, vxtest::HuffmanCode::of(286, literals),
                                             vxtest::HuffmanCode::of(30, distances));
  std::string rows(total, '\0');
  for (size_t i = 0; i < total; ++i) rows[i] = pattern[i % 8];
  size_t made = 0;
  for (; made < 8; ++made) block.literal(pattern[made]);
  for (; made + size_t(matchLength) <= total; made += size_t(matchLength)) {
    block.length(lengthSymbol);
    block.distance(5, 1, 1);
  }
  for (; made < total; ++made) block.literal(pattern[made % 8]);
  block.end();
  return rgbaPng(kWidth, kHeight, zlibStream(bits.bytes(), rows));
}

// 1024 x 1023 RGBA of zeros: matches of 258 bytes up to `longBytes`, then
// matches of 5 bytes in 1-bit codes, all at distance 1. With no long part
// the stream is a twentieth of its rows (the road's size allows it) with a
// symbol for every 5 bytes, which the walk gives up on at once; with all
// but the last 260 KB long, the dense tail spends the walk's whole budget
// before it gives up, the most a stream can cost it.
std::string denseMatches(size_t longBytes) {
  constexpr uint32_t kWidth = 1024, kHeight = 1023;
  const size_t total = size_t(kHeight) * (1 + kWidth * 4);
  vxtest::DeflateBits bits;
  auto block = vxtest::DeflateBlock::dynamic(bits, true,
                                             vxtest::HuffmanCode::of(286, {{0, 2}, {256, 3}, {285, 3}, {259, 1}}),
                                             vxtest::HuffmanCode::of(1, {{0, 1}}));
  size_t made = 1;
  block.literal(0);
  for (; made + 258 <= longBytes; made += 258) {
    block.length(285);
    block.distance(0);
  }
  for (; made + 5 <= total; made += 5) {
    block.length(259);
    block.distance(0);
  }
  for (; made < total; ++made) block.literal(0);
  block.end();
  return rgbaPng(kWidth, kHeight, zlibStream(bits.bytes(), std::string(total, '\0')));
}

// 4000 x 4000 RGBA of smooth colour and random alpha, deflated at level 1.
std::string randomAlpha() {
  constexpr uint32_t kSide = 4000;
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) std::abort();
  std::string row(1 + size_t(kSide) * 4, '\0'), stream;
  uint32_t seed = 11;
  std::vector<char> out(1 << 20);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      char* p = &row[1 + size_t(x) * 4];
      p[0] = char(x);
      p[1] = char(y);
      p[2] = char(x ^ y);
      p[3] = char(nextSeed(seed) >> 24);
    }
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = uInt(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = uInt(out.size());
      deflate(&z, y + 1 == kSide ? Z_FINISH : Z_NO_FLUSH);
      stream.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return rgbaPng(kSide, kSide, stream);
}

struct Pictures {
  std::string stored = storedNoise(), shortMatches = matches(262, 8), longMatches = matches(285, 258),
              denseMatches = ::denseMatches(0), denseTail = ::denseMatches(1023 * 4097 - (260 << 10)),
              large = randomAlpha();
};

const Pictures& pictures() {
  static const Pictures p;
  return p;
}

void decode(benchmark::State& state, const std::string* png, PngRoad road) {
  for (auto _ : state) {
    auto image = plat::detail::decodePNG(*png, "bench", 1.0, road);
    if (!image) {
      state.SkipWithError("the picture did not decode");
      return;
    }
    benchmark::DoNotOptimize((*image)->data());
  }
}

// The peer: libpng's rows read one by one from memory into the picture,
// each made premultiplied BGRA by a plain loop.
struct MemoryFile {
  const std::string* bytes;
  size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* file = static_cast<MemoryFile*>(png_get_io_ptr(png));
  if (count > file->bytes->size() - file->at) png_error(png, "short");
  std::memcpy(out, file->bytes->data() + file->at, count);
  file->at += count;
}

bool libpngPremultiplying(const std::string& bytes, std::unique_ptr<uint8_t[]>& pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryFile file{&bytes};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &file, readFromMemory);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  pixels.reset(new uint8_t[size_t(width) * height * 4]);
  for (png_uint_32 y = 0; y < height; ++y) {
    uint8_t* row = pixels.get() + size_t(y) * width * 4;
    png_read_row(png, row, nullptr);
    for (png_uint_32 x = 0; x < width; ++x) {
      uint8_t* p = row + size_t(x) * 4;
      const unsigned r = p[0], g = p[1], b = p[2], a = p[3];
      p[0] = uint8_t((b * a + 127) / 255);
      p[1] = uint8_t((g * a + 127) / 255);
      p[2] = uint8_t((r * a + 127) / 255);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void plainLoop(benchmark::State& state, const std::string* png) {
  std::unique_ptr<uint8_t[]> pixels;
  for (auto _ : state) {
    if (!libpngPremultiplying(*png, pixels)) {
      state.SkipWithError("libpng refused the picture");
      return;
    }
    benchmark::DoNotOptimize(pixels.get());
    pixels.reset();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Nine repetitions interleaved at random unless the command line says
  // otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9", interleaving = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions.data(), interleaving.data()});
  int count = int(args.size());
  const Pictures& p = pictures();
  const struct {
    const char* name;
    const std::string* png;
  } rows[] = {{"stored", &p.stored}, {"short_matches", &p.shortMatches}, {"long_matches", &p.longMatches},
              {"dense_matches", &p.denseMatches}, {"dense_tail", &p.denseTail}, {"random_alpha_4000", &p.large}};
  for (const auto& row : rows) {
    benchmark::RegisterBenchmark((std::string(row.name) + "_road_on").c_str(), decode, row.png, PngRoad::InflateAhead)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(row.name) + "_road_off").c_str(), decode, row.png, PngRoad::LibpngAlone)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("random_alpha_4000_plain_loop", plainLoop, &p.large)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&count, args.data());
  vxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const struct {
    const char* measure;
    const char* row;
  } pairs[] = {{"PNG, stored blocks, 1000 x 1000", "stored"},
               {"PNG, 8-byte matches in 15-bit codes, 1024 x 1023", "short_matches"},
               {"PNG, 258-byte matches in 15-bit codes, 1024 x 1023", "long_matches"},
               {"PNG, 5-byte matches in 1-bit codes, 1024 x 1023", "dense_matches"},
               {"PNG, 258-byte matches, then 260 KB of 5-byte ones, 1024 x 1023", "dense_tail"},
               {"PNG, random alpha, 4000 x 4000", "random_alpha_4000"}};
  for (const auto& pair : pairs)
    reporter.printTimeGoal(std::string(pair.measure) + ", road on", "the road off", std::string(pair.row) + "_road_on",
                           std::string(pair.row) + "_road_off", 1.05);
  reporter.printTimeGoal("PNG, random alpha, 4000 x 4000", "a plain libpng loop premultiplying",
                         "random_alpha_4000_road_on", "random_alpha_4000_plain_loop", 1.1);
  benchmark::Shutdown();
  return 0;
}
