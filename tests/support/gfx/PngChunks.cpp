#include "support/gfx/PngChunks.h"

namespace vxtest {

uint32_t pngChunkCrc(const std::string& typeAndData) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char b : typeAndData) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return crc ^ 0xffffffffu;
}

namespace {

uint32_t bigEndian32(const std::string& bytes, size_t at) {
  return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
         (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
}

}  // namespace

void appendBigEndian32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (24 - 8 * i)));
}

std::vector<PngChunk> pngChunks(const std::string& png) {
  std::vector<PngChunk> out;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = bigEndian32(png, at);
    out.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return out;
}

std::string pngOfChunks(const std::vector<PngChunk>& chunks) {
  std::string out = "\x89PNG\r\n\x1a\n";
  for (const PngChunk& c : chunks) {
    appendBigEndian32(out, uint32_t(c.data.size()));
    out += c.type + c.data;
    appendBigEndian32(out, pngChunkCrc(c.type + c.data));
  }
  return out;
}

std::string pngOfStream(uint32_t width, uint32_t height, int depth, PngColour colour, const std::string& stream,
                        const std::vector<PngChunk>& extra, size_t chunkBytes) {
  std::string header;
  for (uint32_t v : {width, height}) appendBigEndian32(header, v);
  header += {char(depth), char(colour), 0, 0, 0};
  std::vector<PngChunk> chunks = {{"IHDR", header}};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  for (size_t at = 0; at < stream.size(); at += chunkBytes) chunks.push_back({"IDAT", stream.substr(at, chunkBytes)});
  chunks.push_back({"IEND", ""});
  return pngOfChunks(chunks);
}

}  // namespace vxtest
