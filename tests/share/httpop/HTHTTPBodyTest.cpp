// The simple request bodies: what they announce and what their streams give.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Log.h"
#include "share/httpop/HTHTTPDataBody.h"
#include "share/httpop/HTHTTPFileBody.h"
#include "share/httpop/HTHTTPFormEncodedBody.h"
#include "share/httpop/HTHTTPJSONBody.h"
#include "share/httpop/HTHTTPOperation.h"
#include "support/TestEnvironment.h"
#include "BodyReading.h"

namespace {

using httpoptest::readAll;

// Two streams taken from the same body each start at byte 0. The first is read in 2-byte slices to
// cross its internal boundaries. The form body sorts its keys, writes a space as "+" and writes
// "&" as %26.
TEST(HTHTTPBodies, EachStreamStartsAtTheFirstByteAndMatchesTheAnnouncedLength) {
  vxtest::TempDir dir;
  std::ofstream(dir.file("body.bin"), std::ios::binary) << "file bytes";
  auto form = httpop::HTHTTPFormEncodedBody::withDictionary({{"caption", "Hi there"}, {"a", "1&2"}});
  struct Case {
    const char* what;
    std::shared_ptr<httpop::HTHTTPRequestBody> body;
    std::string bytes;
    std::string type;
  } cases[] = {
      {"data", httpop::HTHTTPDataBody::withData("abc", "text/plain"), "abc", "text/plain"},
      {"file", httpop::HTHTTPFileBody::withFilePath(dir.file("body.bin"), "application/x-test"), "file bytes",
       "application/x-test"},
      {"JSON", httpop::HTHTTPJSONBody::withJSONObject(plat::Dictionary{{"k", 1}}), "{\"k\":1}",
       "application/json; charset=utf-8"},
      {"form", form, "a=1%262&caption=Hi+there", "application/x-www-form-urlencoded; charset=utf-8"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.body->httpContentType(), c.type);
    EXPECT_EQ(c.body->httpContentLength(), int64_t(c.bytes.size()));
    auto first = c.body->httpInputStream();
    auto second = c.body->httpInputStream();
    EXPECT_EQ(readAll(first, 2).bytes, c.bytes);
    EXPECT_EQ(readAll(second).bytes, c.bytes);
  }
}

// An empty path and a missing file both announce length -1. The error log carries the source-file
// prefix and the path, and the stream fails when read instead of giving nothing.
TEST(HTHTTPBodies, AMissingFileHasNoLengthAndItsStreamFails) {
  plat::LogCapture log;
  auto none = httpop::HTHTTPFileBody::withFilePath("");
  EXPECT_EQ(none->httpContentLength(), -1);
  auto missing = httpop::HTHTTPFileBody::withFilePath("/nonexistent/photo.jpg");
  EXPECT_EQ(missing->httpContentLength(), -1);
  EXPECT_TRUE(log.contains("HTHTTPFileBody.cpp ("));
  EXPECT_TRUE(log.contains(") ERROR: /nonexistent/photo.jpg"));
  EXPECT_TRUE(readAll(missing->httpInputStream()).failed);
}

// A JSON value that cannot be written gives a zero-length body and an error in the log. Once the
// operation finishes, the loaded bytes are dropped and the length falls to 0.
TEST(HTHTTPBodies, AJsonBodyOfAnUnwritableValueIsEmptyAndLoadedBytesAreDropped) {
  plat::LogCapture log;
  auto bad = httpop::HTHTTPJSONBody::withJSONObject(plat::Value(plat::Date{5}));
  EXPECT_EQ(bad->httpContentLength(), 0);
  EXPECT_TRUE(log.contains("ERROR"));

  auto body = httpop::HTHTTPJSONBody::withString("[1,2]");
  EXPECT_EQ(body->httpContentLength(), 5);
  httpop::HTHTTPOperation op;
  body->httpOperationDidFinishLoading(op);
  EXPECT_EQ(body->httpContentLength(), 0);
}

}  // namespace
