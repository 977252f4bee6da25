/*
 * Checks NotificationCenter delivery: an observer filters by name, by sender, or both, where an
 * empty name or null sender matches anything. It stops being called once removed, by hand, by an
 * ObserverHandle leaving scope, or from inside a running post.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"

namespace {

TEST(NotificationCenter, FiltersByNameAndSenderAndStopsAfterRemoval) {
  plat::NotificationCenter c;
  int sender = 0, other = 0;
  std::vector<std::string> seen;
  auto byName = c.addObserver("kNetworkReachabilityChangedNotification", nullptr,
                              [&](const plat::Notification& n) { seen.push_back("name:" + n.userInfo.at("k").asString()); });
  {
    // The handle removes this observer when the block ends, so the later post of Other reaches no
    // one.
    plat::ObserverHandle bySender(c, c.addObserver("", &sender, [&](const plat::Notification& n) { seen.push_back("sender:" + n.name); }));
    c.post("kNetworkReachabilityChangedNotification", &other, {{"k", "v"}});
    c.post("Other", &sender);
  }
  c.post("Other", &sender);
  c.removeObserver(byName);
  c.post("kNetworkReachabilityChangedNotification", &sender, {{"k", "w"}});
  // The first post matches the name but not the sender, the second the sender but not the name.
  EXPECT_EQ(seen, (std::vector<std::string>{"name:v", "sender:Other"}));
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
  plat::NotificationCenter c;
  plat::NotificationCenter::Token second = 0;
  int calls = 0;
  c.addObserver("n", nullptr, [&](const plat::Notification&) {
    ++calls;
    // calls staying at 1 shows post skips an observer removed after the post began.
    c.removeObserver(second);
  });
  second = c.addObserver("n", nullptr, [&](const plat::Notification&) { ++calls; });
  c.post("n");
  EXPECT_EQ(calls, 1);
}

}  // namespace
