#pragma once
// PNG files put together chunk by chunk, each checksum computed, so a test
// or a benchmark can hold any stream a picture's image data may carry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

// PNG colour types as IHDR numbers them.
enum class PngColour : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// The standard CRC-32 of a PNG chunk's type and data.
uint32_t pngChunkCrc(const std::string& typeAndData);
// A PNG's chunks in order, and a PNG made of chunks (each checksum
// computed).
struct PngChunk {
  std::string type, data;
};
std::vector<PngChunk> pngChunks(const std::string& png);
std::string pngOfChunks(const std::vector<PngChunk>& chunks);

// `v` appended most significant byte first, as PNG and zlib keep numbers.
void appendBigEndian32(std::string& out, uint32_t v);

// A PNG of `width` x `height` at `depth` bits of `colour` (not interlaced)
// whose image data is `stream`, cut into IDAT chunks of `chunkBytes`, with
// `extra` chunks after IHDR.
std::string pngOfStream(uint32_t width, uint32_t height, int depth, PngColour colour, const std::string& stream,
                        const std::vector<PngChunk>& extra = {}, size_t chunkBytes = size_t{1} << 16);

}  // namespace vxtest
