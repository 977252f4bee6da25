// The REST client against the loopback service: uploads, folders, failures.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/Paths.h"
#include "share/dropbox/DRConstants.h"
#include "share/dropbox/DRRequest.h"
#include "share/dropbox/DRRestClient.h"
#include "share/dropbox/DRSessionDelegate.h"
#include "share/dropbox/DropboxTestService.h"

namespace {

using namespace share::dropbox;
using vxtest::LoopbackResponse;

struct Recorder : DRRestClientDelegate, DRSessionDelegate {
  std::vector<float> progress;
  std::optional<DRMetadata> uploaded, folder;
  std::string uploadedDest, loadedDest;
  std::optional<plat::Error> error;
  int authorizationFailures = 0;
  bool done = false;

  void uploadProgress(DRRestClient&, float p, const std::string&, const std::string&) override { progress.push_back(p); }
  void uploadedFile(DRRestClient&, const std::string& dest, const std::string&, const DRMetadata& m) override {
    uploadedDest = dest;
    uploaded = m;
    done = true;
  }
  void uploadFileFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void createdFolder(DRRestClient&, const DRMetadata& m) override {
    folder = m;
    done = true;
  }
  void createFolderFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void loadedFile(DRRestClient&, const std::string& dest, const std::string&, const std::optional<DRMetadata>&) override {
    loadedDest = dest;
    done = true;
  }
  void loadFileFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void sessionDidReceiveAuthorizationFailure(DRSession&, const std::string&) override { ++authorizationFailures; }
  void fail(const plat::Error& e) {
    error = e;
    done = true;
  }
};

LoopbackResponse challenged(const std::string& body) {
  LoopbackResponse r = LoopbackResponse::basicChallenge("dropbox");
  r.body = body;
  return r;
}

class DRRestClientTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    session = service.session();
    session->updateAccessToken("usertoken", "usersecret", "9");
    session->setDelegate(recorder);
    client = DRRestClient::create(session);
    client->setDelegate(recorder);
    photo = env.root() + "/photo.jpg";
    std::ofstream(photo) << std::string(300000, 'x');
  }
  bool finish() { return loop().runUntil([&] { return recorder->done; }, 20); }
  int temporaryFiles() {
    int n = 0;
    if (DIR* d = opendir(plat::Paths::shared().temporary().c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
      closedir(d);
    }
    return n;
  }

  vxtest::DropboxTestService service{env.root()};
  std::shared_ptr<DRSession> session;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<DRRestClient> client;
  std::string photo;
};

TEST_F(DRRestClientTest, UploadStreamsTheFileSignedWithProgress) {
  service.server().route("/1/files_put/dropbox/Vexlo.jpg",
                         LoopbackResponse::text(R"({"path": "/Vexlo.jpg", "rev": "1a", "bytes": 300000})"));
  client->uploadFile("Vexlo.jpg", "/", std::nullopt, photo);
  EXPECT_EQ(client->requestCount(), 1u);
  ASSERT_TRUE(finish());
  ASSERT_FALSE(recorder->error) << recorder->error->description();
  EXPECT_EQ(recorder->uploadedDest, "/Vexlo.jpg");
  EXPECT_EQ(recorder->uploaded->path(), "/Vexlo.jpg");
  ASSERT_FALSE(recorder->progress.empty());
  EXPECT_FLOAT_EQ(recorder->progress.back(), 1.0f);
  EXPECT_EQ(client->requestCount(), 0u);

  auto sent = service.server().requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body.size(), 300000u);
  EXPECT_EQ(sent.header("Content-Type"), "application/octet-stream");
  const std::string query = sent.target.substr(sent.target.find('?') + 1);
  EXPECT_NE(query.find("overwrite=false"), std::string::npos);
  EXPECT_NE(query.find("oauth_token=usertoken"), std::string::npos);
  // PLAINTEXT: the signing key, encoded once more, as the last pair.
  const std::string signature = "&oauth_signature=testsecret%26usersecret";
  EXPECT_EQ(query.substr(query.size() - signature.size()), signature);
}

TEST_F(DRRestClientTest, FailedUploadsReportTheirCause) {
  struct Case {
    LoopbackResponse reply;
    long code;
    int authorizationFailures;
  } cases[] = {
      // The service's 401 carries a challenge, which the request declines.
      {challenged(R"({"error": "Access token expired"})"), 401, 1},
      {LoopbackResponse::text("internal", 500), 500, 0},
      // A 200 that is not a JSON object is no success.
      {LoopbackResponse::text("<html>ok</html>"), DRErrorInvalidResponse, 0},
      {LoopbackResponse::text(R"(["not", "an object"])"), DRErrorInvalidResponse, 0},
  };
  for (auto& c : cases) {
    *recorder = Recorder();
    service.server().route("/1/files_put/dropbox/Vexlo.jpg", c.reply);
    client->uploadFile("Vexlo.jpg", "/", std::string("rev0"), photo);
    ASSERT_TRUE(finish()) << c.code;
    ASSERT_TRUE(recorder->error) << c.code;
    EXPECT_FALSE(recorder->uploaded);
    EXPECT_EQ(recorder->error->domain(), kDRErrorDomain);
    EXPECT_EQ(recorder->error->code(), c.code);
    EXPECT_EQ(recorder->error->userInfo().at("destinationPath"), plat::Value("/Vexlo.jpg"));
    EXPECT_EQ(recorder->authorizationFailures, c.authorizationFailures);
    EXPECT_EQ(DRIsAuthorizationFailure(*recorder->error), c.code == 401);
    if (c.code == 401) {
      EXPECT_EQ(recorder->error->userInfo().at("error"), plat::Value("Access token expired"));
    }
  }
  EXPECT_EQ(recorder->error->code(), DRErrorInvalidResponse);
  auto expired = service.server().requests().at(0);
  EXPECT_NE(expired.target.find("parent_rev=rev0"), std::string::npos);
}

TEST_F(DRRestClientTest, MissingOrFolderSourcesFailWithoutTraffic) {
  client->uploadFile("Vexlo.jpg", "/", std::nullopt, env.root() + "/missing.jpg");
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->code(), DRErrorFileNotFound);
  client->uploadFile("Vexlo.jpg", "/", std::nullopt, env.root());
  EXPECT_EQ(recorder->error->code(), DRErrorIllegalFileType);
  EXPECT_EQ(service.server().requestCount(), 0u);
}

TEST_F(DRRestClientTest, CreateFolderPostsAForm) {
  service.server().route("/1/fileops/create_folder", LoopbackResponse::text(R"({"path": "/Vexlo", "is_dir": true})"));
  client->createFolder("/Vexlo");
  ASSERT_TRUE(finish());
  ASSERT_TRUE(recorder->folder);
  EXPECT_TRUE(recorder->folder->isDirectory());
  auto sent = service.server().requests().at(0);
  EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_NE(sent.body.find("path=%2FVexlo"), std::string::npos);
  EXPECT_NE(sent.body.find("root=dropbox"), std::string::npos);
  EXPECT_NE(sent.body.find("locale="), std::string::npos);
  EXPECT_NE(sent.header("User-Agent").find("VexloDropboxClient/1.3.9"), std::string::npos);
}

TEST_F(DRRestClientTest, DownloadsLandWholeOrNotAtAll) {
  const std::string dest = env.root() + "/a.txt";
  service.server().route("/1/files/dropbox/a.txt", LoopbackResponse::text("hello"));
  client->loadFile("/a.txt", std::nullopt, dest);
  ASSERT_TRUE(finish());
  ASSERT_FALSE(recorder->error);
  std::ifstream in(dest);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");

  // Shorter than the metadata says: no file, no temporary file.
  *recorder = Recorder();
  LoopbackResponse shortReply = LoopbackResponse::text("hi");
  shortReply.framing = LoopbackResponse::Framing::Chunked;
  shortReply.headers.emplace_back("X-Dropbox-Metadata", R"({"bytes": 10})");
  service.server().route("/1/files/dropbox/b.txt", shortReply);
  client->loadFile("/b.txt", std::nullopt, env.root() + "/b.txt");
  ASSERT_TRUE(finish());
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->code(), DRErrorSizeMismatch);
  EXPECT_FALSE(std::ifstream(env.root() + "/b.txt").good());
  EXPECT_EQ(temporaryFiles(), 0);
}

// A download given up half-way leaves no temporary file behind and calls
// nobody back, whether the client cancels it or a bare request is let go.
TEST_F(DRRestClientTest, ReleasedDownloadRemovesItsTemporaryFile) {
  LoopbackResponse slow = LoopbackResponse::text(std::string(4000, 'z'));
  slow.trickleBytes = 100;
  slow.trickleInterval = 0.05;
  service.server().route("/1/files/dropbox/slow.bin", slow);
  client->loadFile("/slow.bin", std::nullopt, env.root() + "/slow.bin");
  ASSERT_TRUE(loop().runUntil([&] { return temporaryFiles() == 1; }, 10));
  const plat::UrlRequest again = client->requestWithHost(DRContentHost(), "/files/dropbox/slow.bin", {});
  client.reset();
  EXPECT_EQ(temporaryFiles(), 0);

  bool called = false;
  auto bare = DRRequest::create(again, [&](DRRequest&) { called = true; }, session->connectionOptions());
  bare->setResultFilename(env.root() + "/bare.bin");
  ASSERT_TRUE(loop().runUntil([&] { return temporaryFiles() == 1; }, 10));
  bare.reset();
  EXPECT_EQ(temporaryFiles(), 0);
  loop().runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(recorder->done);
  EXPECT_FALSE(called);
  EXPECT_FALSE(std::ifstream(env.root() + "/slow.bin").good());
}

}  // namespace
