#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/VXOpenURLRouter.h"

namespace {

using apptest::Journal;

// The router asks the sharing service, which hands a callback to the photo
// service that took its prefix; a URL no service takes is accepted.
TEST(OpenURLRouter, AnswersWithTheServicesAnswerOrAcceptsWhatNoServiceTakes) {
  Journal journal = apptest::makeJournal();
  auto sharing = std::make_shared<apptest::RecordingSharing>(journal);
  app::VXOpenURLRouter router{sharing};
  struct Case {
    std::optional<bool> serviceAnswer;
    bool answer;
  } cases[] = {{true, true}, {false, false}, {std::nullopt, true}};
  for (const auto& c : cases) {
    journal->clear();
    sharing->callbackAnswer = c.serviceAnswer;
    EXPECT_EQ(router.openURL("db-abc://1/connect"), c.answer);
    EXPECT_EQ(*journal, std::vector<std::string>{"sharing.handleOpenURL db-abc://1/connect"});
  }
}

}  // namespace
