#pragma once
// Hands actions to the Tumblr application through its "tumblr://" URL
// scheme (x-callback-url): open the dashboard, a tag, a blog or a post, or
// its composer filled with a text, quote, link or chat post. Without the
// Tumblr application nothing is opened. Main thread.

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace tumblr {

class TBTumblrAppClient {
 public:
  using Text = std::optional<std::string>;

  static bool isTumblrInstalled();
  // Opens the store page of the Tumblr application (the setting "TumblrAppStoreURL").
  static void viewInAppStore();

  // Adds "referrer" and, when given, "x-success" and "x-cancel"; opens
  // "tumblr://x-callback-url/<action>?<query>".
  static void performAction(const std::string& action, const plat::Dictionary& parameters, const Text& success = {},
                            const Text& cancel = {});

  static void viewDashboard();
  static void viewTag(const Text& tag);
  static void viewBlog(const Text& blogName);
  static void viewPost(const Text& postID, const Text& blogName);
  static void createTextPost(const Text& title, const Text& body, const Text& tags, const Text& success = {},
                             const Text& cancel = {});
  static void createQuotePost(const Text& quote, const Text& source, const Text& tags, const Text& success = {},
                              const Text& cancel = {});
  static void createLinkPost(const Text& title, const Text& urlString, const Text& description, const Text& tags,
                             const Text& success = {}, const Text& cancel = {});
  static void createChatPost(const Text& title, const Text& body, const Text& tags, const Text& success = {},
                             const Text& cancel = {});
};

}  // namespace tumblr
