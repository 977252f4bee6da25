#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/UrlHandOff.h"
#include "support/TestEnvironment.h"

using plat::UrlHandOff;

namespace {

// A listener for "vivoruvi" and "db-abc" URLs in a private folder of the
// test, keeping what it received.
class UrlHandOffTest : public ::testing::Test {
 protected:
  std::string folder() const { return dir_.file("run"); }
  std::string socketPath() const { return folder() + "/hand-off"; }

  std::unique_ptr<UrlHandOff> listen(uid_t allowedUser = ::getuid()) {
    auto listener = UrlHandOff::listen(
        socketPath(), {"vivoruvi", "db-abc"},
        [this](const std::string& url) {
          std::lock_guard<std::mutex> lock(mutex_);
          received_.push_back(url);
          arrived_.notify_all();
        },
        allowedUser);
    EXPECT_TRUE(listener.ok()) << (listener.ok() ? "" : listener.error().localizedDescription());
    return listener.ok() ? std::move(listener.value()) : nullptr;
  }

  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  vxtest::TempDir dir_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> received_;
};

TEST_F(UrlHandOffTest, DeliversACallbackURLOfItsSchemesToTheRunningListener) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  struct stat st {};
  ASSERT_EQ(::lstat(folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the user's alone";
  ASSERT_EQ(::lstat(socketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u) << "and so is the socket";

  const std::string url = "vivoruvi://auth?oauth_token=REQ&oauth_verifier=VER";
  const auto outcome = UrlHandOff::send(socketPath(), url);
  EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Delivered) << outcome.reason;
  EXPECT_EQ(UrlHandOff::send(socketPath(), "DB-abc://1/connect").delivery, UrlHandOff::Delivery::Delivered)
      << "schemes compare without case";
  // The receiver is called after the answer; wait for both.
  std::unique_lock<std::mutex> lock(mutex_);
  ASSERT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return received_.size() == 2; }));
  EXPECT_EQ(received_[0], url);
}

TEST_F(UrlHandOffTest, RefusesWhatIsNotACallbackOfItsSchemes) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  struct Case {
    std::string message, reason;
  } cases[] = {
      {"https://example.com/", "scheme \"https\""},
      {"tumblr://x", "scheme \"tumblr\""},
      {"file:///etc/passwd", "scheme \"file\""},
      {"vivoruvi://auth\n--script=/tmp/x", "control characters"},
      {"just text", "not a URL"},
      {"vivoruvi://auth?" + std::string(UrlHandOff::kMaxMessage, 'a'), "longer than"},
      {"vivoruvi://auth?" + std::string(1 << 20, 'a'), "longer than"},
  };
  for (const auto& c : cases) {
    const auto outcome = UrlHandOff::send(socketPath(), c.message);
    EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Refused) << c.message.substr(0, 40);
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
  }
  // The listener still answers after all that.
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::Delivered);
  listener.reset();
  EXPECT_EQ(received(), std::vector<std::string>{"vivoruvi://auth"});
}

TEST_F(UrlHandOffTest, RefusesAConnectionFromAnotherUser) {
  // The listener here serves another user than the one connecting, as a
  // socket reached by someone else would see it.
  auto listener = listen(::getuid() + 1);
  ASSERT_TRUE(listener);
  const auto outcome = UrlHandOff::send(socketPath(), "vivoruvi://auth");
  EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Refused);
  EXPECT_NE(outcome.reason.find("another user"), std::string::npos) << outcome.reason;
  listener.reset();
  EXPECT_TRUE(received().empty());
}

TEST_F(UrlHandOffTest, ASocketOrFolderOthersCouldReachIsNotUsed) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  for (auto [path, mode] : {std::pair{folder(), 0755}, {folder(), 0733}, {socketPath(), 0666}}) {
    const mode_t normal = path == folder() ? 0700 : 0600;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const auto outcome = UrlHandOff::send(socketPath(), "vivoruvi://auth");
    EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Refused) << path << " " << std::oct << mode;
    EXPECT_NE(outcome.reason.find("lets other users in"), std::string::npos) << outcome.reason;
    ASSERT_EQ(::chmod(path.c_str(), normal), 0);
  }
  listener.reset();
  EXPECT_TRUE(received().empty()) << "nothing was sent";

  // Nor does a listener start in such a folder.
  ASSERT_EQ(::chmod(folder().c_str(), 0777), 0);
  auto refused = UrlHandOff::listen(socketPath(), {"vivoruvi"}, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().localizedDescription().find("lets other users in"), std::string::npos);
}

TEST_F(UrlHandOffTest, NoListenerIsToldApartAndAStaleSocketIsTakenOver) {
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::NoListener);
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::NoListener);

  // A socket left by a program that ended.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath().c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::chmod(socketPath().c_str(), 0600);
    ::close(fd);
  }
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::NoListener);
  auto listener = listen();
  ASSERT_TRUE(listener);
  // A second program on the same path does not take it from the first.
  auto second = UrlHandOff::listen(socketPath(), {"vivoruvi"}, nullptr);
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.error().localizedDescription().find("already listens"), std::string::npos);
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::Delivered);
  listener.reset();
  EXPECT_NE(::access(socketPath().c_str(), F_OK), 0) << "the socket goes with the listener";
}

}  // namespace
