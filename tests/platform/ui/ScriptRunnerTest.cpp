/*
 * Checks ScriptRunner against a live window: a script taps a button, waits, pinches, tilts the
 * accelerometer, opens a URL and takes screenshots, and each effect is checked afterwards. A
 * second test checks that parse rejects bad scripts with an error code equal to the 1-based line
 * of the fault, and that overlong words are shortened in messages.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "UiFixture.h"
#include "platform/ui/Accelerometer.h"
#include "platform/ui/Button.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScriptRunner.h"

using namespace plat;

namespace {

using ScriptRunnerTest = vxtest::UiTest;

struct UrlDelegate : ApplicationDelegate {
  std::vector<std::string> urls;
  bool openURL(Application&, const std::string& url, const std::string&) override {
    urls.push_back(url);
    return true;
  }
};

TEST_F(ScriptRunnerTest, ScriptDrivesTheScreenAndWritesScreenshots) {
  window->setBackgroundColor(Color::white());
  // The button spans (100, 100) to (220, 160), so "tap 160 130" hits it and the tap handler turns
  // it red.
  auto button = std::make_shared<Button>(Rect(100, 100, 120, 60));
  button->setBackgroundColor(Color(0, 0, 1));
  window->addSubview(button);
  button->addTarget(this, [&](Control& c) { c.setBackgroundColor(Color(1, 0, 0)); }, kControlEventTouchUpInside);
  auto pinchView = std::make_shared<View>(Rect(0, 300, 320, 200));
  window->addSubview(pinchView);
  auto pinch = std::make_shared<PinchGestureRecognizer>();
  double lastScale = 0;
  // The pinch view spans y 300 to 500, where the script's pinch at (160, 400) lands; the expected
  // 2.0 matches the ratio of its 200 and 100.
  pinch->addTarget(this, [&](GestureRecognizer&) { lastScale = pinch->scale(); });
  pinchView->addGestureRecognizer(pinch);
  auto d = std::make_shared<UrlDelegate>();
  Application::shared().setDelegate(d);

  vxtest::TempDir out;
  ScriptRunner runner(out.path() + "/shots");
  double t0 = loop().now();
  auto err = runner.runText(R"(# a sample session
screenshot before
tap 160 130
wait 1.5
pinch 160 400 100 200 0.5
tilt 0.5 -1 0
open-url vivoruvi://auth?oauth_token=x
screenshot after
)");
  ASSERT_TRUE(err.ok()) << err.error().localizedDescription();
  // More than 2 s passes on the virtual clock: the 1.5 s wait plus the 0.5 s pinch, plus the tap.
  EXPECT_GT(loop().now() - t0, 2.0);
  EXPECT_NEAR(lastScale, 2.0, 1e-6);
  EXPECT_EQ(AccelerometerSource::shared().acceleration().y, -1.0);
  // Resets the shared accelerometer so the tilt does not carry into later tests.
  AccelerometerSource::shared().setAcceleration({});
  EXPECT_EQ(d->urls, (std::vector<std::string>{"vivoruvi://auth?oauth_token=x"}));
  ASSERT_EQ(runner.screenshots().size(), 2u);
  auto before = Image::load(runner.screenshots()[0]);
  auto after = Image::load(runner.screenshots()[1]);
  ASSERT_TRUE(before);
  ASSERT_TRUE(after);
  // Screenshots are 640 x 1136, twice the points, so pixel (320, 260) is point (160, 130) inside
  // the button: blue before the tap, red after.
  EXPECT_EQ((*after)->width(), 640);
  EXPECT_EQ((*after)->height(), 1136);
  EXPECT_EQ((*before)->pixelAt(320, 260), (RGBA8{0, 0, 255, 255}));
  EXPECT_EQ((*after)->pixelAt(320, 260), (RGBA8{255, 0, 0, 255}));
}

TEST_F(ScriptRunnerTest, BadScriptsAreRejectedWithTheirLine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"tap 1 2\nfly 3 4\n", 2},
      {"tap 1\n", 1},
      {"wait -1\n", 1},
      {"\n\nscreenshot ../escape\n", 3},
      {"screenshot a/../../x\n", 1},
      {"screenshot sub/shot\n", 1},
      {"drag 1 2 3 x\n", 1},
      {"open-url\n", 1},
      // Values that would never end or would overflow a step count.
      {"wait 1e20\n", 1},
      {"tap 1 1\nwait 86401\n", 2},
      {"settle 1e9\n", 1},
      {"idle 1e9\n", 1},
      {"hold 1 1 1e7\n", 1},
      {"drag 0 0 100 100 1e12\n", 1},
      {"pinch 160 284 100 10 1e12\n", 1},
      {"tap 1e9 5\n", 1},
      {"drag 0 0 -1e12 0\n", 1},
      {"pinch 160 284 1e7 10\n", 1},
  };
  for (const auto& c : cases) {
    auto r = ScriptRunner::parse(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().code(), c.line) << c.text;
  }
  // The longest sane values pass.
  EXPECT_TRUE(ScriptRunner::parse("wait 86400\ndrag -2272 0 2272 2272 86400\ntilt 0 -1 0\n"));
  // A huge word is named, not echoed whole.
  const std::string word(3 << 20, 'x');
  for (const std::string& text : {word + " 1 2\n", "tap " + word + " 2\n"}) {
    auto r = ScriptRunner::parse(text);
    ASSERT_FALSE(r);
    EXPECT_LT(r.error().localizedDescription().size(), 200u);
  }
  // Comments, blank lines, leading spaces and trailing comments are all accepted.
  EXPECT_TRUE(ScriptRunner::parse("# only a comment\n\n  tap 1 2 # trailing\n"));
}

// A runner owns the compositor that renders its screenshots; a copy would
// share it and free it twice, so there are no copies.
TEST(ScriptRunnerOwnership, CannotBeCopied) {
  EXPECT_FALSE(std::is_copy_constructible_v<ScriptRunner>);
  EXPECT_FALSE(std::is_copy_assignable_v<ScriptRunner>);
}

}  // namespace
