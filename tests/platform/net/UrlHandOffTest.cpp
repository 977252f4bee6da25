#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/UrlHandOff.h"
#include "support/HangGuard.h"
#include "support/OtherUser.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

using plat::UrlHandOff;

namespace {

// Binds a socket at `path` as a program that ended (or another one) would
// have left it; the descriptor is closed, the socket file stays.
void leaveSocketAt(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::chmod(path.c_str(), 0600);
  ::close(fd);
}

// A listening socket at `path` that no program serves: it never accepts,
// as a stopped program's does not.
int listenUnservedAt(const std::string& path, int backlog) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(::listen(fd, backlog), 0);
  return fd;
}

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool keepWaiting(double) { return true; }

// A listener for "vivoruvi" and "db-abc" URLs in a private folder of the
// test, keeping what it received. A start that waits for ever fails its
// test, not the whole program some minutes later.
class UrlHandOffTest : public ::testing::Test {
 protected:
  vxtest::HangGuard guard_{120, "the hand-off still waits"};

  std::string folder() const { return dir_.file("run"); }
  std::string socketPath() const { return folder() + "/hand-off"; }

  UrlHandOff::Receiver receiver() {
    return [this](const std::string& url) {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(url);
      arrived_.notify_all();
      return taking_.load();
    };
  }

  std::unique_ptr<UrlHandOff> listen(uid_t allowedUser = ::getuid()) {
    ::mkdir(folder().c_str(), 0700);
    auto listener = UrlHandOff::listen(socketPath(), {"vivoruvi", "db-abc"}, receiver(), allowedUser);
    EXPECT_TRUE(listener.ok()) << (listener.ok() ? "" : listener.error().localizedDescription());
    return listener.ok() ? std::move(listener.value()) : nullptr;
  }

  UrlHandOff::Claim claim(const UrlHandOff::Place& place, const std::string& message, double waitSeconds = 10) {
    return UrlHandOff::claim(place, message, {"vivoruvi"}, receiver(), waitSeconds, keepWaiting);
  }

  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  vxtest::TempDir dir_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> received_;
  std::atomic<bool> taking_{true};
};

TEST_F(UrlHandOffTest, DeliversACallbackURLOfItsSchemesToTheRunningListener) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  struct stat st {};
  ASSERT_EQ(::lstat(socketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the user's alone";

  const std::string url = "vivoruvi://auth?oauth_token=REQ&oauth_verifier=VER";
  const auto outcome = UrlHandOff::send(socketPath(), url);
  EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Delivered) << outcome.reason;
  EXPECT_EQ(UrlHandOff::send(socketPath(), "DB-abc://1/connect").delivery, UrlHandOff::Delivery::Delivered)
      << "schemes compare without case";
  EXPECT_EQ(UrlHandOff::send(socketPath(), std::string(UrlHandOff::kShowYourself)).delivery,
            UrlHandOff::Delivery::Delivered);
  EXPECT_EQ(received(), (std::vector<std::string>{url, "DB-abc://1/connect", ""})) << "showing itself comes as \"\"";

  // A program that is ending takes nothing more, and says so.
  taking_ = false;
  EXPECT_EQ(UrlHandOff::send(socketPath(), url).delivery, UrlHandOff::Delivery::Ending);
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
      {"vivoruvi://auth\x7f", "control characters"},
      {"vivoruvi://auth\x1b]0;title\x07", "control characters"},
      {"just text", "not a URL"},
      {"vivoruvi://auth?" + std::string(UrlHandOff::kMaxMessage, 'a'), "longer than"},
      {"vivoruvi://auth?" + std::string(1 << 20, 'a'), "longer than"},
  };
  plat::LogCapture log;
  for (const auto& c : cases) {
    const auto outcome = UrlHandOff::send(socketPath(), c.message);
    EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Refused) << c.message.substr(0, 40);
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
  }
  // One who only looks whether anyone listens is no refusal worth a line.
  log.clear();
  EXPECT_EQ(UrlHandOff::send(socketPath(), "").delivery, UrlHandOff::Delivery::Refused);
  EXPECT_FALSE(log.contains("refused")) << log.lines().front();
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

// The sender checks who listens before it writes: a listener of another
// user (faked here by expecting one user and meeting another) is handed
// nothing, not even the start of the URL.
TEST_F(UrlHandOffTest, AListenerOfAnotherUserIsNotHandedTheURL) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  plat::LogCapture log;
  const auto outcome = UrlHandOff::send(socketPath(), "vivoruvi://auth?oauth_token=T&oauth_verifier=V", ::geteuid() + 1);
  EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Refused);
  EXPECT_NE(outcome.reason.find("served by another user"), std::string::npos) << outcome.reason;
  listener.reset();
  EXPECT_TRUE(received().empty());
  EXPECT_FALSE(log.contains("refused a message")) << "the listener read nothing";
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

  // Nor does a listener start in such a folder, nor a claim take one.
  ASSERT_EQ(::chmod(folder().c_str(), 0777), 0);
  auto refused = UrlHandOff::listen(socketPath(), {"vivoruvi"}, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().localizedDescription().find("lets other users in"), std::string::npos);
  const auto claimed = claim({plat::HeldPath(folder()), plat::HeldPath(socketPath()), plat::HeldPath(folder() + "/lock")}, "vivoruvi://auth");
  EXPECT_FALSE(claimed.holds());
  EXPECT_EQ(claimed.outcome.delivery, UrlHandOff::Delivery::Refused);
  EXPECT_NE(claimed.outcome.reason.find("lets other users in"), std::string::npos) << claimed.outcome.reason;
}

// Only a folder or socket that is not there means that no one listens; a
// folder that cannot be reached says nothing about who might, and a start
// that cannot reach it is refused rather than becoming a second program.
TEST_F(UrlHandOffTest, OnlyAMissingPathMeansNoListener) {
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::NoListener);
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::NoListener);
  leaveSocketAt(socketPath());
  EXPECT_EQ(UrlHandOff::send(socketPath(), "vivoruvi://auth").delivery, UrlHandOff::Delivery::NoListener)
      << "a socket left by a program that ended";

  std::ofstream(dir_.file("file")) << "x";
  struct Case {
    const char* name;
    std::string socket;
    bool placeUnreachable;  // so a claim there is refused too
  } cases[] = {
      {"a file in the way", dir_.file("file") + "/run/hand-off", true},
      {"a socket that cannot be looked at", folder() + "/" + std::string(NAME_MAX + 1, 's'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = UrlHandOff::send(c.socket, "vivoruvi://auth");
    EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Refused);
    EXPECT_NE(outcome.reason.find("cannot be reached"), std::string::npos) << outcome.reason;
    if (!c.placeUnreachable) continue;
    const std::string place = c.socket.substr(0, c.socket.rfind('/'));
    const auto claimed = claim({plat::HeldPath(place), plat::HeldPath(c.socket), plat::HeldPath(place + "/lock")}, "vivoruvi://auth");
    EXPECT_FALSE(claimed.holds());
    EXPECT_EQ(claimed.outcome.delivery, UrlHandOff::Delivery::Refused);
    EXPECT_FALSE(claimed.outcome.reason.empty());
  }
}

// The same for folders this user cannot get through, which only a user
// other than the superuser meets.
TEST_F(UrlHandOffTest, AFolderThatCannotBeSearchedIsNoMissingListener) {
  if (vxtest::needsOtherUser()) return vxtest::runAsOtherUser();
  ASSERT_EQ(::mkdir(dir_.file("locked").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir_.file("locked/run").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  leaveSocketAt(socketPath());
  ASSERT_EQ(::chmod(dir_.file("locked").c_str(), 0), 0);
  ASSERT_EQ(::chmod(folder().c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string socket;
  } cases[] = {
      {"a folder inside one without access", dir_.file("locked/run/hand-off")},
      {"a private folder without the right to search it", socketPath()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = UrlHandOff::send(c.socket, "vivoruvi://auth");
    EXPECT_EQ(outcome.delivery, UrlHandOff::Delivery::Refused);
    EXPECT_NE(outcome.reason.find("cannot be reached"), std::string::npos) << outcome.reason;
    const std::string place = c.socket.substr(0, c.socket.rfind('/'));
    const auto claimed = claim({plat::HeldPath(place), plat::HeldPath(c.socket), plat::HeldPath(place + "/lock")}, "vivoruvi://auth");
    EXPECT_FALSE(claimed.holds());
    EXPECT_EQ(claimed.outcome.delivery, UrlHandOff::Delivery::Refused);
    EXPECT_FALSE(claimed.outcome.reason.empty());
  }
  ::chmod(dir_.file("locked").c_str(), 0700);
  ::chmod(folder().c_str(), 0700);
}

// What a send (or a claim) of a sender child came to, as one line:
// "<delivery> <reason>".
std::string outcomeLine(const UrlHandOff::Outcome& outcome) {
  return std::to_string(static_cast<int>(outcome.delivery)) + " " + outcome.reason;
}

// The sender child's part: the hand-off's exchanges with the unserved
// listener in the folder `folder`, each outcome told to the parent. A
// deadline that does not hold leaves the child hanging, which the parent's
// bounded wait turns into a failure that says which exchange hung.
void sendToTheUnservedListener(const std::string& role, const std::string& folder) {
  const std::string socket = folder + "/hand-off";
  vxtest::TestChild::tell("ready");
  if (role == "unread sender") {
    vxtest::TestChild::tell(outcomeLine(UrlHandOff::send(socket, "vivoruvi://auth?" + std::string(1 << 22, 'a'))));
    return;
  }
  vxtest::TestChild::tell(outcomeLine(UrlHandOff::send(socket, "vivoruvi://auth")));
  int pauses = 0;
  const auto claimed = UrlHandOff::claim({plat::HeldPath(folder), plat::HeldPath(socket), plat::HeldPath(folder + "/lock")}, "vivoruvi://auth", {"vivoruvi"}, nullptr,
                                         600, [&](double) {
                                           ++pauses;
                                           return true;
                                         });
  vxtest::TestChild::tell(outcomeLine(claimed.outcome) + " after " + std::to_string(pauses) + " pauses");
}

// A listener that lets connections wait and never takes them (a stopped
// program) is no missing listener: the start is refused within its
// deadline, whether its write finds no reader or its connect no room in
// the listener's full queue, instead of waiting for ever or being taken for
// "no one listens" and retried until the claim's wait ends. The starts are
// children, each waited for a little longer than the exchange's deadline.
TEST_F(UrlHandOffTest, AListenerThatNeverAcceptsIsRefusedInTime) {
  for (const char* role : {"unread sender", "sender"})
    if (vxtest::TestChild::is(role)) return sendToTheUnservedListener(role, vxtest::TestChild::argument());
  constexpr double kBound = 3 * UrlHandOff::kExchangeSeconds;
  const std::string refused = std::to_string(static_cast<int>(UrlHandOff::Delivery::Refused)) + " ";
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  plat::Descriptor unserved(listenUnservedAt(socketPath(), 0));
  // Room in the queue: connected, but what is written is never read.
  {
    auto sender = vxtest::TestChild::start("unread sender", folder());
    ASSERT_EQ(sender.nextMessage("the sender started"), "ready");
    const auto unread = sender.nextMessage("a send whose message is never read, past its deadline", kBound);
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->rfind(refused, 0), 0u) << *unread;
    EXPECT_NE(unread->find("could not be sent"), std::string::npos) << *unread;
    EXPECT_TRUE(sender.wait("the sender").passed());
  }

  // No room: the queue filled up.
  std::vector<plat::Descriptor> waiting;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath().c_str());
  for (int i = 0; i < 64; ++i) {
    plat::Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
      break;
    }
    waiting.push_back(std::move(fd));
  }
  ASSERT_LT(waiting.size(), 64u) << "the listener's queue is full";

  auto held = plat::InstanceLock::tryTake(folder() + "/lock");
  ASSERT_TRUE(held.ok() && held->held());
  auto sender = vxtest::TestChild::start("sender", folder());
  ASSERT_EQ(sender.nextMessage("the sender started"), "ready");
  const auto outcome = sender.nextMessage("a send to a listener with a full queue, past its deadline", kBound);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->rfind(refused, 0), 0u) << *outcome;
  EXPECT_NE(outcome->find("does not answer"), std::string::npos) << *outcome;
  const auto claimed = sender.nextMessage("a claim on a listener with a full queue, past its deadline", kBound);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(*claimed, refused + "the program running on this data root does not answer after 0 pauses")
      << "refused at once, not waited for as a listener yet to come";
  EXPECT_TRUE(sender.wait("the sender").passed());
}

// The hand-off uses the folder it checked, through its descriptor: with
// another folder (open to all, its own socket listening) swapped in and
// out at the path all the while, no URL ever reaches that folder's socket.
TEST_F(UrlHandOffTest, AFolderSwappedInAtThePathIsNeverUsed) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  const std::string other = dir_.file("other");
  ASSERT_EQ(::mkdir(other.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(other.c_str(), 0777), 0);
  plat::Descriptor otherSocket(listenUnservedAt(other + "/hand-off", 64));
  std::atomic<bool> stop{false};
  std::atomic<int> stolen{0};
  std::thread thief([&] {
    while (!stop) {
      if (!plat::readyBy(otherSocket.get(), plat::deadlineAfter(0.01))) continue;
      plat::Descriptor connection(::accept4(otherSocket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      char byte;
      if (connection && plat::readyBy(connection.get(), plat::deadlineAfter(1)) &&
          ::recv(connection.get(), &byte, 1, 0) == 1) {
        ++stolen;
        (void)::send(connection.get(), "OK\n", 3, MSG_NOSIGNAL);
      }
    }
  });
  std::thread swapper([&] {
    while (!stop) (void)::renameat2(AT_FDCWD, folder().c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
  });
  int delivered = 0;
  for (int round = 0; round < 1000; ++round)
    delivered += UrlHandOff::send(socketPath(), "vivoruvi://auth?round=" + std::to_string(round)).delivery ==
                 UrlHandOff::Delivery::Delivered;
  stop = true;
  swapper.join();
  thief.join();
  EXPECT_EQ(stolen, 0) << "URLs reached the folder swapped in";
  EXPECT_EQ(int(received().size()), delivered);
}

// A holder removes the lock's file when it ends, but only while the name
// still names the file it holds: a file put there since is left alone.
TEST_F(UrlHandOffTest, TheLockOfAnotherFileIsNotRemoved) {
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  const std::string path = folder() + "/lock";
  auto lock = plat::InstanceLock::tryTake(path);
  ASSERT_TRUE(lock.ok() && lock->held());
  ASSERT_EQ(::unlink(path.c_str()), 0);
  std::ofstream(path) << "another's";
  const ino_t other = inodeOf(path);
  ASSERT_NE(other, 0u);
  *lock = plat::InstanceLock();
  EXPECT_EQ(inodeOf(path), other);

  auto own = plat::InstanceLock::tryTake(path);
  ASSERT_TRUE(own.ok() && own->held()) << "a file no one holds is taken";
  *own = plat::InstanceLock();
  EXPECT_EQ(inodeOf(path), 0u) << "and its own goes with the holder";
}

// Two starts at once on one data root, round after round: the lock makes
// exactly one of them the program; the other hands its URL to that one and
// is done. The socket at the path is always the holder's, and goes with it.
TEST_F(UrlHandOffTest, TwoStartsTogetherMakeOneProgramAndOneHandOver) {
  ASSERT_EQ(::mkdir(dir_.file("root").c_str(), 0700), 0);
  const auto place = UrlHandOff::placeFor(plat::HeldPath(dir_.file("root")));
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<int> ready{0};
    UrlHandOff::Claim claims[2];
    std::thread starts[2];
    for (int i = 0; i < 2; ++i)
      starts[i] = std::thread([&, i] {
        ++ready;
        while (ready < 2) std::this_thread::yield();
        claims[i] = claim(place, "vivoruvi://auth?start=" + std::to_string(i));
      });
    for (auto& s : starts) s.join();
    const int holders = int(claims[0].holds()) + int(claims[1].holds());
    ASSERT_EQ(holders, 1) << "both started as the program";
    auto& holder = claims[0].holds() ? claims[0] : claims[1];
    auto& other = claims[0].holds() ? claims[1] : claims[0];
    ASSERT_TRUE(holder.listener) << holder.listenProblem;
    EXPECT_EQ(other.outcome.delivery, UrlHandOff::Delivery::Delivered) << other.outcome.reason;
    EXPECT_EQ(UrlHandOff::send(place.socket.reach(), "vivoruvi://auth?after").delivery, UrlHandOff::Delivery::Delivered)
        << "the holder's socket is in place";
    holder = {};
    EXPECT_EQ(inodeOf(place.socket.reach()), 0u) << "the socket goes with its holder";
    EXPECT_EQ(inodeOf(place.lock.reach()), 0u) << "and so does the lock's file";
  }
  EXPECT_EQ(received().size(), 300u);
}

// A holder removes only its own socket: one put in its place since (by
// anyone) stays when the holder ends.
TEST_F(UrlHandOffTest, AHolderLeavesASocketThatIsNotItsOwn) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  ASSERT_EQ(::unlink(socketPath().c_str()), 0);
  leaveSocketAt(socketPath());
  const ino_t other = inodeOf(socketPath());
  listener.reset();
  EXPECT_EQ(inodeOf(socketPath()), other);
}

// A holder that does not answer yet (starting, or ending) is waited for,
// up to the wait given or until the pause says stop.
TEST_F(UrlHandOffTest, AStartWaitsForAHolderThatDoesNotAnswerYet) {
  ASSERT_EQ(::mkdir(dir_.file("root").c_str(), 0700), 0);
  const auto place = UrlHandOff::placeFor(plat::HeldPath(dir_.file("root")));
  ASSERT_EQ(::mkdir(place.folder.reach().c_str(), 0700), 0);
  auto held = plat::InstanceLock::tryTake(place.lock.reach());
  ASSERT_TRUE(held.ok() && held->held());
  // Holding, but not listening yet: the start waits; the holder then
  // listens and takes the URL.
  std::atomic<bool> paused{false};
  std::unique_ptr<UrlHandOff> lateListener;
  std::thread late([&] {
    while (!paused) std::this_thread::yield();
    auto listening = UrlHandOff::listen(place.socket.reach(), {"vivoruvi"}, receiver());
    if (listening) lateListener = std::move(*listening);
  });
  const auto handed = UrlHandOff::claim(place, "vivoruvi://auth?late", {"vivoruvi"}, receiver(), 20, [&](double) {
    paused = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  });
  late.join();
  ASSERT_TRUE(lateListener);
  EXPECT_FALSE(handed.holds());
  EXPECT_EQ(handed.outcome.delivery, UrlHandOff::Delivery::Delivered) << handed.outcome.reason;
  EXPECT_EQ(received(), std::vector<std::string>{"vivoruvi://auth?late"});

  // Ending, then past the wait: refused with a sentence. Stopped by the
  // pause (a signal, say): nothing handed over.
  taking_ = false;
  const auto ending = claim(place, "vivoruvi://auth", 0);
  EXPECT_EQ(ending.outcome.delivery, UrlHandOff::Delivery::Refused);
  EXPECT_NE(ending.outcome.reason.find("is ending"), std::string::npos) << ending.outcome.reason;
  lateListener.reset();
  const auto silent = claim(place, "vivoruvi://auth", 0);
  EXPECT_NE(silent.outcome.reason.find("does not answer"), std::string::npos) << silent.outcome.reason;
  const auto stopped =
      UrlHandOff::claim(place, "vivoruvi://auth", {"vivoruvi"}, receiver(), 20, [](double) { return false; });
  EXPECT_FALSE(stopped.holds());
  EXPECT_EQ(stopped.outcome.delivery, UrlHandOff::Delivery::NoListener);
  EXPECT_EQ(received().size(), 2u);
}

// Where the socket and the lock lie: in the data root's own tmp/, whatever
// the data root's length, under names that do not depend on the path that
// reached the root.
TEST_F(UrlHandOffTest, EveryDataRootHasAPlaceOfItsOwn) {
  const std::string root = dir_.file("a");
  std::string longRoot = dir_.file("r");
  while (longRoot.size() < 200) longRoot += "/" + std::string(std::min<size_t>(40, 200 - longRoot.size()), 'd');
  for (const auto& r : {root, longRoot}) {
    SCOPED_TRACE(r);
    const auto place = UrlHandOff::placeFor(plat::HeldPath(r));
    EXPECT_EQ(place.folder.reach(), r + "/tmp");
    EXPECT_EQ(place.socket.reach().rfind(place.folder.reach() + "/", 0), 0u);
    EXPECT_EQ(place.lock.reach().rfind(place.folder.reach() + "/", 0), 0u);
  }
  const auto a = UrlHandOff::placeFor(plat::HeldPath(dir_.file("a")));
  const auto b = UrlHandOff::placeFor(plat::HeldPath(dir_.file("b")));
  EXPECT_EQ(a.lock.reach().substr(a.folder.reach().size()), b.lock.reach().substr(b.folder.reach().size()));
  EXPECT_EQ(a.socket.reach().substr(a.folder.reach().size()), b.socket.reach().substr(b.folder.reach().size()));

  // A URL handed over on the long data root arrives, though its socket's
  // path is longer than a local socket's address may be.
  std::filesystem::create_directories(longRoot);
  const auto place = UrlHandOff::placeFor(plat::HeldPath(longRoot));
  ASSERT_GE(place.socket.reach().size(), sizeof(sockaddr_un{}.sun_path));
  auto holder = claim(place, "vivoruvi://auth?first");
  ASSERT_TRUE(holder.holds());
  ASSERT_TRUE(holder.listener) << holder.listenProblem;
  const auto handed = claim(place, "vivoruvi://auth?long-root");
  EXPECT_EQ(handed.outcome.delivery, UrlHandOff::Delivery::Delivered) << handed.outcome.reason;
  EXPECT_EQ(received(), std::vector<std::string>{"vivoruvi://auth?long-root"});
}

}  // namespace
