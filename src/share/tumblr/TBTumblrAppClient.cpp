/*
 * Drives the separately installed Tumblr app through its x-callback-url links. Each view or create
 * call gathers only the texts it was given. performAction then adds the referrer and the optional
 * return links, builds the sorted, escaped query with TBBuildQuery and asks the application to
 * open the link. Nothing is opened when the app's scheme cannot be opened.
 */
#include "share/tumblr/TBTumblrAppClient.h"

#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "share/tumblr/TBFunctions.h"

namespace tumblr {

namespace {

// The parameters that are given; absent texts leave their parameter out.
plat::Dictionary given(std::initializer_list<std::pair<const char*, TBTumblrAppClient::Text>> entries) {
  plat::Dictionary out;
  for (const auto& [name, value] : entries)
    if (value) out[name] = *value;
  return out;
}

}  // namespace

bool TBTumblrAppClient::isTumblrInstalled() { return plat::Application::shared().canOpenURL("tumblr://"); }

void TBTumblrAppClient::viewInAppStore() {
  // An empty setting opens nothing.
  std::string link = plat::Settings::shared().value("TumblrAppStoreURL");
  if (!link.empty()) plat::Application::shared().openURL(link);
}

void TBTumblrAppClient::performAction(const std::string& action, const plat::Dictionary& parameters,
                                      const Text& success, const Text& cancel) {
  // Returns without error or callback, so the caller cannot tell that no link was opened.
  if (!isTumblrInstalled()) return;
  plat::Dictionary all = parameters;
  // Set after copying, so a caller's own "referrer" is replaced.
  all["referrer"] = "TBTumblrClient";
  if (success) all["x-success"] = *success;
  if (cancel) all["x-cancel"] = *cancel;
  plat::Application::shared().openURL("tumblr://x-callback-url/" + action + "?" + TBBuildQuery(all));
}

void TBTumblrAppClient::viewDashboard() { performAction("dashboard", {}); }

void TBTumblrAppClient::viewTag(const Text& tag) {
  // An absent tag opens nothing, unlike the create calls, which run with whatever texts are given.
  if (tag) performAction("tag", given({{"tag", tag}}));
}

void TBTumblrAppClient::viewBlog(const Text& blogName) {
  if (blogName) performAction("blog", given({{"blogName", blogName}}));
}

void TBTumblrAppClient::viewPost(const Text& postID, const Text& blogName) {
  // Only the blog name is required; an absent postID just leaves that parameter out.
  if (blogName) performAction("blog", given({{"blogName", blogName}, {"postID", postID}}));
}

void TBTumblrAppClient::createTextPost(const Text& title, const Text& body, const Text& tags, const Text& success,
                                       const Text& cancel) {
  performAction("text", given({{"title", title}, {"body", body}, {"tags", tags}}), success, cancel);
}

void TBTumblrAppClient::createQuotePost(const Text& quote, const Text& source, const Text& tags, const Text& success,
                                        const Text& cancel) {
  performAction("quote", given({{"quote", quote}, {"source", source}, {"tags", tags}}), success, cancel);
}

void TBTumblrAppClient::createLinkPost(const Text& title, const Text& urlString, const Text& description,
                                       const Text& tags, const Text& success, const Text& cancel) {
  performAction("link", given({{"title", title}, {"url", urlString}, {"description", description}, {"tags", tags}}),
                success, cancel);
}

void TBTumblrAppClient::createChatPost(const Text& title, const Text& body, const Text& tags, const Text& success,
                                       const Text& cancel) {
  performAction("chat", given({{"title", title}, {"body", body}, {"tags", tags}}), success, cancel);
}

}  // namespace tumblr
