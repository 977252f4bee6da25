/*
 * In debug builds, checks that each listed View or Layer change aborts with its named message when
 * run on another thread and passes quietly on the main loop's thread. Each case builds a fresh
 * Owned set, so the death-test child and the following main-thread call both start from new
 * objects. Death tests run in threadsafe style, which re-executes the test binary for each check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace {

#ifndef NDEBUG
// Views and layers belong to the thread that drives the main loop: what
// changes them aborts, in debug builds, on any other thread and is quiet on
// that one.
struct Owned {
  // New views and layers for one case; the sub-objects let subview and sublayer insertion be
  // tried.
  std::shared_ptr<plat::View> view = std::make_shared<plat::View>(plat::Rect{0, 0, 10, 10});
  std::shared_ptr<plat::View> subview = std::make_shared<plat::View>(plat::Rect{0, 0, 5, 5});
  std::shared_ptr<plat::Layer> layer = plat::Layer::create();
  std::shared_ptr<plat::Layer> sublayer = plat::Layer::create();
};

struct OwnedCase {
  // Also the pattern that EXPECT_DEATH matches against the abort output.
  const char* message;
  std::function<void(Owned&)> use;
};

class ThreadCheckTest : public vxtest::VexloTest {};

TEST_F(ThreadCheckTest, ViewsAndLayersAreChangedOnlyOnTheMainLoopsThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // addSubview and addSublayer are expected to report under insertSubview and insertSublayer.
  const std::vector<OwnedCase> cases = {
      {"View::setFrame used off the main loop's thread", [](Owned& o) { o.view->setFrame({0, 0, 40, 30}); }},
      {"View::insertSubview used off the main loop's thread",
       [](Owned& o) { o.view->addSubview(o.subview); }},
      {"View::setAlpha used off the main loop's thread", [](Owned& o) { o.view->setAlpha(0.5); }},
      {"View::setNeedsLayout used off the main loop's thread", [](Owned& o) { o.view->setNeedsLayout(); }},
      {"Layer::setPosition used off the main loop's thread", [](Owned& o) { o.layer->setPosition({3, 4}); }},
      {"Layer::setHidden used off the main loop's thread", [](Owned& o) { o.layer->setHidden(true); }},
      {"Layer::insertSublayer used off the main loop's thread",
       [](Owned& o) { o.layer->addSublayer(o.sublayer); }},
      {"Layer::setNeedsDisplay used off the main loop's thread", [](Owned& o) { o.layer->setNeedsDisplay(); }},
      {"Layer::addAnimation used off the main loop's thread", [](Owned& o) {
         auto fade = plat::BasicAnimation::make("opacity");
         fade->setDuration(1);
         o.layer->addAnimation(fade, "fade");
       }},
  };
  for (const OwnedCase& c : cases) {
    SCOPED_TRACE(c.message);
    Owned owned;
    // The change made on another thread must abort with c.message.
    EXPECT_DEATH(vxtest::runOnAnotherThread([&] { c.use(owned); }), c.message);
    // The same change on the main loop's thread must not abort.
    c.use(owned);
  }
  loop().advance(2);
}
#endif

}  // namespace
