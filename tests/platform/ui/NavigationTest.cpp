/*
 * Checks view-controller containment and appearance order using Screen_ controllers that append
 * "name.event" to the fixture's shared log on every lifecycle callback. Tests compare whole logs
 * after setting a window's root, pushing, popping, presenting and dismissing, with and without
 * animation. Animated steps need loop().advance before their did-callbacks arrive. Further tests
 * send application lifetime events to a delegate, notification observers and screens, and destroy
 * a window whose screen detaches a view in its destructor.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

using namespace plat;

namespace {

// loadView creates a full-phone view; log is not owned and points at the fixture's log.
struct Screen_ : ViewController {
  std::string name;
  std::vector<std::string>* log;
  Screen_(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  void loadView() override {
    log->push_back(name + ".load");
    setView(std::make_shared<View>(Rect(0, 0, 320, 568)));
  }
  void viewDidLoad() override { log->push_back(name + ".didLoad"); }
  void viewWillAppear(bool) override { log->push_back(name + ".willAppear"); }
  void viewDidAppear(bool) override { log->push_back(name + ".didAppear"); }
  void viewWillDisappear(bool) override { log->push_back(name + ".willDisappear"); }
  void viewDidDisappear(bool) override { log->push_back(name + ".didDisappear"); }
  void didReceiveMemoryWarning() override { log->push_back(name + ".memoryWarning"); }
};

class NavigationTest : public vxtest::UiTest {
 protected:
  // All screens share one log, so ordering across screens is visible.
  std::shared_ptr<Screen_> make(const std::string& n) { return std::make_shared<Screen_>(n, &log); }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// The root loads and appears as soon as the window takes the navigation controller, without the
// loop advancing.
TEST_F(NavigationTest, RootAppearsWhenTheWindowShowsIt) {
  auto a = make("A");
  auto nav = std::make_shared<NavigationController>(a);
  nav->setNavigationBarHidden(true);
  window->setRootViewController(nav);
  EXPECT_EQ(log, (Log{"A.load", "A.didLoad", "A.willAppear", "A.didAppear"}));
  EXPECT_EQ(nav->topViewController(), a.get());
  EXPECT_EQ(a->navigationController(), nav.get());
  EXPECT_TRUE(a->view()->isDescendantOfView(window.get()));
}

TEST_F(NavigationTest, PushAndPopWithoutAnimationInThePhonesOrder) {
  auto a = make("A"), b = make("B"), c = make("C");
  auto nav = std::make_shared<NavigationController>(a);
  window->setRootViewController(nav);
  log.clear();
  // The outgoing screen's willDisappear precedes the incoming screen's load, and its didDisappear
  // precedes the incoming didAppear; afterwards A's view is out of the hierarchy.
  nav->pushViewController(b, false);
  EXPECT_EQ(log, (Log{"A.willDisappear", "B.load", "B.didLoad", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_FALSE(a->view()->superview());
  nav->pushViewController(c, false);
  log.clear();
  // The popped controllers are returned bottom-up, B first; only the leaving top C and the
  // destination A get callbacks.
  auto popped = nav->popToViewController(a.get(), false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0], b);
  EXPECT_EQ(log, (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));  // B stays silent
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // With only the root left, pop returns nullptr.
  EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays
}

TEST_F(NavigationTest, AnimatedPushEndsItsAppearanceAfterTheSlide) {
  auto a = make("A"), b = make("B");
  auto nav = std::make_shared<NavigationController>(a);
  window->setRootViewController(nav);
  log.clear();
  // The stack changes at once, but the log stops at B.willAppear until the slide finishes. At 0.2
  // s the view is mid-slide, its presentation x within 140 of the centre 160; by 0.4 s all
  // callbacks have run and the frame has settled.
  nav->pushViewController(b, true);
  EXPECT_EQ(nav->topViewController(), b.get());
  EXPECT_EQ(log.back(), "B.willAppear");
  loop().advance(0.2);
  EXPECT_NEAR(b->view()->layer().presentation().position.x, 160, 140);
  loop().advance(0.2);
  EXPECT_EQ(log, (Log{"A.willDisappear", "B.load", "B.didLoad", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(b->view()->frame(), Rect(0, 0, 320, 568));
}

TEST_F(NavigationTest, PresentAndDismissCoverTheScreen) {
  auto a = make("A"), m = make("M");
  window->setRootViewController(a);
  log.clear();
  bool done = false;
  // The completion runs on the loop, so advance(0) is needed before done is set. Unlike push, M
  // loads before A.willDisappear.
  a->presentViewController(m, false, [&] { done = true; });
  loop().advance(0);
  EXPECT_TRUE(done);
  EXPECT_EQ(log, (Log{"M.load", "M.didLoad", "A.willDisappear", "M.willAppear", "A.didDisappear", "M.didAppear"}));
  EXPECT_EQ(a->presentedViewController(), m);
  log.clear();
  // The animated dismissal finishes within 0.5 s, after which M's view is removed.
  m->dismissViewController(true);
  loop().advance(0.5);
  EXPECT_EQ(log, (Log{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(m->view()->superview(), nullptr);
}

struct Delegate : ApplicationDelegate {
  std::vector<std::string> calls;
  bool didFinishLaunching(Application&, const Dictionary&) override { calls.push_back("launch"); return true; }
  void willResignActive(Application&) override { calls.push_back("resign"); }
  void didBecomeActive(Application&) override { calls.push_back("active"); }
  void didEnterBackground(Application&) override { calls.push_back("background"); }
  void willEnterForeground(Application&) override { calls.push_back("foreground"); }
  void willTerminate(Application&) override { calls.push_back("terminate"); }
  void didReceiveMemoryWarning(Application&) override { calls.push_back("memory"); }
  bool openURL(Application&, const std::string& url, const std::string&) override {
    calls.push_back("open " + url);
    return true;
  }
};

TEST_F(NavigationTest, LifetimeEventsReachDelegateObserversAndScreens) {
  auto d = std::make_shared<Delegate>();
  auto& app = Application::shared();
  app.setDelegate(d);
  std::vector<std::string> notes;
  // Registered with an empty name and no object; the callback keeps only names that start with
  // "Application", since rfind at position 0 is a prefix test.
  auto token = NotificationCenter::defaultCenter().addObserver("", nullptr, [&](const Notification& n) {
    if (n.name.rfind("Application", 0) == 0) notes.push_back(n.name);
  });
  auto a = make("A");
  window->setRootViewController(std::make_shared<NavigationController>(a));
  // Launch yields launch then active; background yields resign then background; foreground yields
  // foreground then active again.
  app.launch();
  app.enterBackground();
  EXPECT_EQ(app.applicationState(), ApplicationState::Background);
  app.enterForeground();
  app.receiveMemoryWarning();
  app.terminate();
  EXPECT_TRUE(app.handleOpenURL("tumblr://x"));
  NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(d->calls, (Log{"launch", "active", "resign", "background", "foreground", "active", "memory", "terminate",
                           "open tumblr://x"}));
  EXPECT_EQ(notes.size(), 8u);
  EXPECT_EQ(notes[2], kApplicationWillResignActiveNotification);
  // The memory warning also reaches the screen under the window's root.
  EXPECT_EQ(log.back(), "A.memoryWarning");
  app.setStatusBarHidden(true);
  EXPECT_TRUE(app.isStatusBarHidden());
}

}  // namespace

namespace {

// A screen that takes a view of its own out of the tree when it goes, as
// the pose picker does.
struct TidyScreen : ViewController {
  // Held through a shared_ptr, so it outlives its removal from the tree.
  std::shared_ptr<View> extra = std::make_shared<View>(Rect(0, 0, 10, 10));
  ~TidyScreen() override { extra->removeFromSuperview(); }
};

}  // namespace

// The last screens go with their window at the program's end; those that
// tidy their views on the way find the window still whole (the sanitizers
// report a use of freed memory otherwise).
TEST_F(NavigationTest, ScreensGoingWithTheirWindowFindItWhole) {
  auto own = std::make_shared<Window>(Rect(0, 0, 320, 568));
  {
    // Once the scope closes, only the navigation controller the window owns keeps the screen, so
    // the screen's lifetime follows the window's.
    auto screen = std::make_shared<TidyScreen>();
    own->setRootViewController(std::make_shared<NavigationController>(screen));
    screen->view()->addSubview(screen->extra);
  }
  loop().advance(0);  // laid out: the next change asks the window again
  // Dropping the window destroys the screen, whose destructor calls removeFromSuperview on a view
  // still inside the window's tree.
  own.reset();
  loop().advance(0);
}
