// The multipart body: its bytes on the wire, its parts, and streaming a
// file range by range without ever sending a short body.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/core/Log.h"
#include "share/httpop/HTHTTPMultipartBody.h"
#include "share/httpop/HTHTTPOperation.h"
#include "support/TestEnvironment.h"
#include "BodyReading.h"

namespace {

using httpop::HTHTTPMultipartBody;
using httpoptest::readAll;

// Builds deterministic bytes from (i * 131 + 7) % 251, so a shifted or missing range changes the
// content. For example, byte 0 is 7 and byte 1 is 138.
std::string fileOf(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) % 251);
  return bytes;
}

// The exact wire form of a single text field, ending with the closing boundary. The token starts
// with "HTHTTP-".
TEST(HTHTTPMultipartBody, ATextFieldIsWrittenByteForByte) {
  HTHTTPMultipartBody body;
  const std::string t = body.boundaryToken();
  ASSERT_TRUE(body.addString("Hi", "caption"));
  const std::string expected = "--" + t + "\r\n" +
                               "Content-Disposition: form-data; name=\"caption\"\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\n"
                               "\r\n"
                               "Hi\r\n"
                               "--" + t + "--\r\n";
  EXPECT_EQ(readAll(body.httpInputStream()).bytes, expected);
  EXPECT_EQ(body.httpContentLength(), int64_t(expected.size()));
  EXPECT_EQ(body.httpContentType(), "multipart/form-data; charset=utf-8; boundary=" + t);
  EXPECT_EQ(t.rfind("HTHTTP-", 0), 0u);
}

// From the expected bytes, boundaryString is the dashed boundary line. setString removes both
// "tag" parts and appends one, which leaves file, blob, other and tag. A file with no type gets
// application/octet-stream, data with no type gets no Content-Type line, and strings get
// text/plain. The body is read in 7-byte slices.
TEST(HTHTTPMultipartBody, PartsTypesAndReplacement) {
  vxtest::TempDir dir;
  std::ofstream(dir.file("a.bin"), std::ios::binary) << "FILE";
  HTHTTPMultipartBody empty;
  EXPECT_EQ(empty.httpContentLength(), 0);
  EXPECT_EQ(readAll(empty.httpInputStream()).bytes, "");

  HTHTTPMultipartBody body;
  const std::string b = body.boundaryString();
  ASSERT_TRUE(body.addFile(dir.file("a.bin"), "data", "", "photo.jpg"));
  ASSERT_TRUE(body.addData("RAW", "blob", "", ""));
  ASSERT_TRUE(body.addString("one", "tag"));
  ASSERT_TRUE(body.addString("two", "tag"));
  ASSERT_TRUE(body.addString("x", "other"));
  ASSERT_TRUE(body.setString("three", "tag"));
  auto parts = body.parts();
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[3]->key(), "tag");
  EXPECT_EQ(parts[3]->contentData(), "three");
  EXPECT_EQ(parts[0]->contentLength(), 4);
  const std::string expected = b + "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"photo.jpg\"\r\n"
                                   "Content-Type: application/octet-stream\r\n\r\nFILE\r\n" +
                               b + "\r\nContent-Disposition: form-data; name=\"blob\"\r\n\r\nRAW\r\n" + b +
                               "\r\nContent-Disposition: form-data; name=\"other\"\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\n\r\nx\r\n" +
                               b + "\r\nContent-Disposition: form-data; name=\"tag\"\r\n"
                                   "Content-Type: text/plain; charset=utf-8\r\n\r\nthree\r\n" +
                               b + "--\r\n";
  EXPECT_EQ(readAll(body.httpInputStream(), 7).bytes, expected);
  EXPECT_EQ(body.httpContentLength(), int64_t(expected.size()));
}

// Each refused add or set returns false, adds no part and logs an error: an empty key, CR or LF, a
// quote in a key or a file name, or an empty file path.
TEST(HTHTTPMultipartBody, HeaderBreakingNamesAreRefused) {
  plat::LogCapture log;
  HTHTTPMultipartBody body;
  const struct {
    const char* key;
    const char* fileName;
  } refused[] = {
      {"", ""},
      {"cap\r\ntion", ""},
      {"cap\ntion", ""},
      {"a\"b", ""},
      {"data", "x\"; name=\"evil.jpg"},
      {"data", "x\r\nContent-Type: text/html"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.key + std::string(" / ") + r.fileName);
    EXPECT_FALSE(body.addData("v", r.key, "", r.fileName));
    EXPECT_FALSE(body.setData("v", r.key, "", r.fileName));
  }
  EXPECT_FALSE(body.addFile("", "data", "", "x.jpg"));
  EXPECT_TRUE(body.parts().empty());
  EXPECT_EQ(body.httpContentLength(), 0);
  EXPECT_TRUE(log.contains("ERROR"));

  // Building from a dictionary skips the key with CRLF and the non-string value, so only "ok"
  // becomes a part.
  HTHTTPMultipartBody fields(plat::Dictionary{{"ok", "1"}, {"bad\r\n", "2"}, {"number", 3}});
  ASSERT_EQ(fields.parts().size(), 1u);
  EXPECT_EQ(fields.parts()[0]->key(), "ok");
}

// After httpOperationWillStart, the 150000-byte file comes out in reads of at most 65536 bytes, so
// at least three. bytesWritten then equals the announced length.
TEST(HTHTTPMultipartBody, AFileStreamsInBufferSizedRangesAndCountsWhatItHandsOut) {
  vxtest::TempDir dir;
  const std::string content = fileOf(150000);
  std::ofstream(dir.file("big.bin"), std::ios::binary) << content;
  HTHTTPMultipartBody body;
  ASSERT_TRUE(body.addFile(dir.file("big.bin"), "data", "image/jpeg", "big.jpg"));
  ASSERT_TRUE(body.addString("after", "caption"));
  httpop::HTHTTPOperation op;
  body.httpOperationWillStart(op);
  auto read = readAll(body.httpInputStream());
  ASSERT_FALSE(read.failed);
  ASSERT_GE(read.reads.size(), 3u);
  for (size_t n : read.reads) EXPECT_LE(n, 65536u);
  EXPECT_EQ(body.bytesWritten(), body.httpContentLength());
  EXPECT_EQ(int64_t(read.bytes.size()), body.httpContentLength());
  EXPECT_NE(read.bytes.find("\r\n\r\n" + content + "\r\n"), std::string::npos);

  // A new stream starts again at byte 0 and counts from 0.
  body.httpOperationWillNeedNewBodyStream(op);
  EXPECT_EQ(body.bytesWritten(), 0);
  EXPECT_EQ(readAll(body.httpInputStream(), 1000).bytes, read.bytes);
}

TEST(HTHTTPMultipartBody, AFileThatCannotBeReadFailsTheStreamInsteadOfSendingItShort) {
  plat::LogCapture log;
  vxtest::TempDir dir;
  std::ofstream(dir.file("gone.bin"), std::ios::binary) << fileOf(100000);
  std::ofstream(dir.file("shrinks.bin"), std::ios::binary) << fileOf(100000);
  struct Case {
    const char* what;
    std::string path;
    // Runs after the stream is made, so the file is removed or shortened between the measuring of
    // its length and the reading of its bytes.
    std::function<void()> afterStreamMade;
  } cases[] = {
      {"missing before the stream is made", dir.file("never.bin"), [] {}},
      {"removed while sent", dir.file("gone.bin"), [&] { ::unlink(dir.file("gone.bin").c_str()); }},
      {"shorter than measured", dir.file("shrinks.bin"), [&] { ::truncate(dir.file("shrinks.bin").c_str(), 70000); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    HTHTTPMultipartBody body;
    ASSERT_TRUE(body.addString("first", "caption"));
    ASSERT_TRUE(body.addFile(c.path, "data", "", "photo.jpg"));
    auto stream = body.httpInputStream();
    c.afterStreamMade();
    // Each case fails the stream when it reaches the file range, instead of sending a body shorter
    // than the announced length.
    EXPECT_TRUE(readAll(stream, 65536).failed);
  }
  EXPECT_TRUE(log.contains("ERROR"));
}

}  // namespace
