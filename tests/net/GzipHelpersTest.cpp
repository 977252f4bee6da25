/*
 * Checks NetHTTPRequest's gzip helpers. In memory, a failure is an empty optional. From file to
 * file, the result is an int status, with 0 for success.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "net/NetHTTPRequest.h"
#include "support/TestEnvironment.h"

using net::NetHTTPRequest;

namespace {

TEST(GzipHelpers, MemoryRoundTripAndFailures) {
  std::vector<uint8_t> text(100000);
  // An 11-byte phrase repeated to 100000 bytes compresses to under a tenth of its size.
  for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t("pose guide "[i % 11]);
  auto packed = NetHTTPRequest::compressData(text);
  ASSERT_TRUE(packed);
  EXPECT_LT(packed->size(), text.size() / 10);
  EXPECT_EQ(NetHTTPRequest::uncompressZippedData(*packed), text);
  // Empty input inflates to an empty vector rather than failing; text that is not gzip, and a
  // stream cut in half, both fail instead of giving a partial result.
  EXPECT_EQ(NetHTTPRequest::uncompressZippedData({}), std::vector<uint8_t>{});
  EXPECT_FALSE(NetHTTPRequest::uncompressZippedData({'n', 'o', 't', ' ', 'g', 'z'}));
  std::vector<uint8_t> truncated(packed->begin(), packed->begin() + long(packed->size() / 2));
  EXPECT_FALSE(NetHTTPRequest::uncompressZippedData(truncated));
}

TEST(GzipHelpers, FileToFile) {
  vxtest::TempDir dir;
  std::string plain = dir.file("plain"), packed = dir.file("packed"), back = dir.file("back"), cut = dir.file("cut");
  std::string text(300000, 'x');
  // Every third byte cycles through 20 letters, so the file is not one repeated byte.
  for (size_t i = 0; i < text.size(); i += 3) text[i] = char('a' + i % 20);
  std::ofstream(plain, std::ios::binary) << text;
  EXPECT_EQ(NetHTTPRequest::compressDataFromFile(plain, packed), 0);
  EXPECT_EQ(NetHTTPRequest::uncompressZippedDataFromFile(packed, back), 0);
  std::ifstream in(back, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  std::ifstream p(packed, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(p), {});
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  EXPECT_EQ(NetHTTPRequest::uncompressZippedDataFromFile(cut, back), -3);  // input ends early
  EXPECT_EQ(NetHTTPRequest::uncompressZippedDataFromFile(plain, back), -3);  // Z_DATA_ERROR
  // An output path inside a directory that does not exist gives 1, distinct from the -3 of bad
  // input.
  EXPECT_EQ(NetHTTPRequest::uncompressZippedDataFromFile(plain, dir.file("no/such/dir")), 1);
}

}  // namespace
