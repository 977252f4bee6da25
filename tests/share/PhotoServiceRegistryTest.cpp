/*
 * Checks that the registry hands a callback URL to the service whose registered prefix begins it,
 * that the match is case-sensitive, and that services stay in the order they were added. It also
 * checks that registering a second service for a target, or a prefix that overlaps one already
 * taken, aborts the program. NamedService only reports a target and prefixes, so each result comes
 * from the registry's matching.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "share/PhotoService.h"
#include "share/PhotoServiceRegistry.h"
#include "share/ShareUploadRoad.h"

// Which registered photo service a callback URL reaches.

namespace {

using share::VXShareTarget;

// A stub whose only behaviour is the target and prefixes it was given. It accepts any URL and has
// no upload road.
class NamedService final : public share::PhotoService {
 public:
  NamedService(VXShareTarget target, std::vector<std::string> prefixes)
      : target_(target), prefixes_(std::move(prefixes)) {}
  VXShareTarget target() const override { return target_; }
  std::vector<std::string> callbackPrefixes() const override { return prefixes_; }
  bool handleOpenURL(const std::string&) override { return true; }
  void start() override {}
  std::shared_ptr<share::ShareUploadRoad> road() const override { return nullptr; }

 private:
  VXShareTarget target_;
  std::vector<std::string> prefixes_;
};

TEST(PhotoServiceRegistry, ACallbackReachesTheServiceWhosePrefixBeginsIt) {
  share::PhotoServiceRegistry registry;
  auto dropbox = std::make_shared<NamedService>(VXShareTarget::Dropbox, std::vector<std::string>{"db-"});
  auto tumblr = std::make_shared<NamedService>(VXShareTarget::Tumblr, std::vector<std::string>{"tumblr://"});
  auto flickr = std::make_shared<NamedService>(VXShareTarget::Flickr, std::vector<std::string>{"vivoruvi://"});
  // The three prefixes share no beginning, so none of these adds aborts.
  for (const auto& s : {dropbox, tumblr, flickr}) registry.add(s);
  struct Case {
    const char* url;
    share::PhotoService* service;
  } cases[] = {
      {"db-abc123://1/connect?oauth_token=x", dropbox.get()},
      {"tumblr://tumblr-authorize?oauth_token=t", tumblr.get()},
      {"vivoruvi://auth?oauth_token=a&oauth_verifier=b", flickr.get()},
      {"https://example.org/db-", nullptr},  // the start of the text, not anywhere in it
      {"gleamrix://app", nullptr},
      {"DB-abc://x", nullptr},  // case matters
      {"tumblr:/x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(registry.serviceForURL(c.url), c.service) << c.url;
  ASSERT_EQ(registry.services().size(), 3u);
  EXPECT_EQ(registry.services()[0], dropbox) << "services keep the order they were added in";
}

TEST(PhotoServiceRegistryDeathTest, ATargetOrPrefixIsRegisteredOnce) {
  // The threadsafe style re-runs the test binary for each death statement, so every child builds
  // its own registry from the lambda.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto registryWithDropbox = [] {
    share::PhotoServiceRegistry registry;
    registry.add(std::make_shared<NamedService>(VXShareTarget::Dropbox, std::vector<std::string>{"db-"}));
    return registry;
  };
  EXPECT_DEATH(registryWithDropbox().add(std::make_shared<NamedService>(VXShareTarget::Dropbox,
                                                                         std::vector<std::string>{"x://"})),
               "a second service for one target");
  // "db-x" is not equal to "db-", but it begins with it, so it still counts as a prefix another
  // service takes.
  EXPECT_DEATH(registryWithDropbox().add(std::make_shared<NamedService>(VXShareTarget::Flickr,
                                                                         std::vector<std::string>{"db-x"})),
               "a callback prefix another service takes");
}

}  // namespace
