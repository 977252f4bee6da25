// The platform's roads to the desktop's programs when the program runs in a
// window: outgoing URLs, the app's own callbacks, scheme handlers, mail and
// document hand-over, each reaching a recording stand-in first on PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/desktop/SchemeHandlers.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeSheet.h"
#include "platform/ui/MailComposeViewController.h"
#include "support/DesktopStandIns.h"

using namespace plat;

namespace {

// Records the delegate calls in the order the application makes them. openURL returns true,
// accepting every URL it is given.
struct UrlRecorder : ApplicationDelegate {
  std::vector<std::string> opened;
  std::vector<std::string> events;
  bool didFinishLaunching(Application&, const Dictionary&) override {
    events.push_back("launched");
    return true;
  }
  void didBecomeActive(Application&) override { events.push_back("active"); }
  bool openURL(Application&, const std::string& url, const std::string&) override {
    opened.push_back(url);
    events.push_back("open " + url);
    return true;
  }
};

// Collects each result the composer reports, so a test can check that exactly one result arrived.
struct MailResults : MailComposeDelegate {
  std::vector<MailComposeResult> results;
  void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult r, const Error*) override {
    results.push_back(r);
  }
};

class DesktopServicesTest : public vxtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The Record case later in this file shows that this setting decides whether desktop programs
    // are started at all.
    Application::shared().setDesktopUse(DesktopUse::Desktop);
    // Registers vivoruvi as the app's own scheme, whose URLs are delivered back to the delegate
    // instead of the opener.
    Application::shared().addOwnURLScheme("vivoruvi");
    recorder = std::make_shared<UrlRecorder>();
    Application::shared().setDelegate(recorder);
  }
  void TearDown() override {
    // A gathering still running would ask the next test's stand-ins.
    EXPECT_TRUE(loop().runUntil([] { return !Application::shared().schemeHandlers().isGathering(); }, 20));
    // Alerts are the process's: none is left for the next test.
    for (auto& alert : AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    UiTest::TearDown();
  }
  // Lists the outbox entries as full paths. If the folder is missing, or directory_iterator fails
  // and sets ec, the list comes back empty instead of an exception being thrown.
  std::vector<std::string> outbox() const {
    std::vector<std::string> names;
    std::error_code ec;
    if (std::filesystem::exists(MailComposeViewController::outboxFolder()))
      for (const auto& e : std::filesystem::directory_iterator(MailComposeViewController::outboxFolder(), ec))
        names.push_back(e.path().string());
    return names;
  }
  // Builds a mail whose fields hold option-like and shell-like text: a recipient starting with
  // "--", and a body with ";" and "$( )". The send tests use it to check that these reach the mail
  // program only as plain arguments.
  std::shared_ptr<MailComposeViewController> photoMail(const std::shared_ptr<MailResults>& results) {
    auto mail = std::make_shared<MailComposeViewController>();
    mail->setMailComposeDelegate(results);
    mail->setSubject("Vexlo");
    mail->setToRecipients({"friend@example.com", "--attach=/etc/passwd"});
    mail->setMessageBody("Look; $(touch pwned)", false);
    mail->addAttachmentData(Data(std::string("\xFF\xD8\xFFjpeg bytes", 14)), "image/jpeg", "Vexlo.jpg");
    return mail;
  }
  // Launches the application (which gathers the desktop's scheme handlers
  // on another thread) and waits for the gathering.
  bool launchAndGather() {
    const int before = Application::shared().schemeHandlers().gatherings();
    Application::shared().launch({});
    // The count is taken before the launch, so a gathering that finished earlier cannot satisfy
    // the wait. The second argument, 20, bounds how long runUntil waits.
    return loop().runUntil([&] { return Application::shared().schemeHandlers().gatherings() > before; }, 20);
  }
  vxtest::DesktopStandIns desktop;
  // No test reaches the desktop's own programs: a launch gathers the
  // handlers of the bundle's five queried schemes, and the real xdg-mime
  // takes seconds for each on a busy machine.
  vxtest::PathWith standInsFirst{desktop.folder()};
  std::shared_ptr<UrlRecorder> recorder;
};

TEST_F(DesktopServicesTest, OtherAppsURLsGoToTheOpenerAndOwnCallbacksComeBackIn) {
  auto& app = Application::shared();
  // The URL holds a space, a ";" and a quoted touch command naming a file under the fixture's
  // root. Any shell run on it would create the file checked at the end of the test.
  const std::string web = "https://example.com/a b;touch '" + env.root() + "/pwned'";
  EXPECT_TRUE(app.openURL(web));
  ASSERT_TRUE(desktop.waitForCalls("xdg-open", 1));
  EXPECT_EQ(desktop.calls("xdg-open")[0], std::vector<std::string>{web}) << "the URL is one argument, no shell";
  EXPECT_FALSE(fileExists(env.root() + "/pwned"));

  // Our own scheme never leaves the program: it arrives as a callback on a
  // later pass of the main loop. It is no other app's.
  EXPECT_FALSE(app.canOpenURL("vivoruvi://auth?oauth_token=T"));
  EXPECT_TRUE(app.openURL("vivoruvi://auth?oauth_token=T"));
  EXPECT_TRUE(recorder->opened.empty());
  loop().advance(0);
  EXPECT_EQ(recorder->opened, std::vector<std::string>{"vivoruvi://auth?oauth_token=T"});
  // Still one opener call, so the own-scheme URL started nothing. openedURLs lists both URLs in
  // call order.
  EXPECT_EQ(desktop.calls("xdg-open").size(), 1u);
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{web, "vivoruvi://auth?oauth_token=T"}));
}

TEST_F(DesktopServicesTest, AnotherAppsSchemeOpensWhenTheDesktopHasAHandlerForIt) {
  desktop.setHandledSchemes({"gleamrixdesk"});
  auto& app = Application::shared();
  (void)app.canOpenURL("gleamrixdesk://app");
  (void)app.canOpenURL("instagramdesk://app");
  ASSERT_TRUE(launchAndGather());
  EXPECT_TRUE(app.canOpenURL("gleamrixdesk://app"));
  EXPECT_FALSE(app.canOpenURL("instagramdesk://app"));
  // openURL refuses a scheme that no gathered handler claims, returning false and starting
  // nothing.
  EXPECT_FALSE(app.openURL("instagramdesk://app"));
  EXPECT_TRUE(app.openURL("gleamrixdesk://share?poseId=1"));
  ASSERT_TRUE(desktop.waitForCalls("xdg-open", 1));
  EXPECT_EQ(desktop.calls("xdg-open")[0], std::vector<std::string>{"gleamrixdesk://share?poseId=1"});

  // Recording (headless), only the setting's schemes open, and nothing starts.
  app.setDesktopUse(DesktopUse::Record);
  EXPECT_FALSE(app.canOpenURL("gleamrixdesk://app"));
  EXPECT_FALSE(app.canOpenURL("vivoruvi://auth"));
  EXPECT_TRUE(app.openURL("https://example.com/"));
  loop().advance(0);
  EXPECT_EQ(app.openedURLs().back(), "https://example.com/");
  // Still one call: the https URL was recorded in openedURLs but handed to no program.
  EXPECT_EQ(desktop.calls("xdg-open").size(), 1u);
}

// Asking the desktop runs a program (tens of milliseconds, seconds on a busy
// desktop): the main loop never does, it answers from what was gathered on
// another thread at launch and on the refresh timer since.
TEST_F(DesktopServicesTest, CanOpenURLStartsNoProcessAndAnswersFromTheLastGathering) {
  desktop.setHandledSchemes({"gleamrixdesk"});
  auto& app = Application::shared();
  EXPECT_FALSE(app.canOpenURL("gleamrixdesk://app")) << "nothing gathered yet";
  EXPECT_TRUE(desktop.calls("xdg-mime").empty()) << "canOpenURL asked the desktop itself";

  ASSERT_TRUE(launchAndGather());
  // Counts the xdg-mime calls that query exactly this scheme's default handler. The bool
  // comparison adds 0 or 1 for each call.
  auto asked = [&](const std::string& scheme) {
    size_t n = 0;
    for (const auto& call : desktop.calls("xdg-mime"))
      n += call == std::vector<std::string>{"query", "default", "x-scheme-handler/" + scheme};
    return n;
  };
  EXPECT_EQ(asked("gleamrixdesk"), 1u) << "a scheme asked about before the launch is gathered with it";
  EXPECT_EQ(asked("instagram"), 1u) << "the bundle's queried schemes are gathered at launch";
  EXPECT_EQ(asked("vivoruvi"), 0u) << "our own schemes are never asked";
  // This snapshot of the call count, compared after the canOpenURL calls, shows that those calls
  // read gathered answers.
  const size_t calls = desktop.calls("xdg-mime").size();
  EXPECT_TRUE(app.canOpenURL("gleamrixdesk://app"));
  EXPECT_FALSE(app.canOpenURL("laterdesk://app"));
  EXPECT_EQ(desktop.calls("xdg-mime").size(), calls) << "canOpenURL asked the desktop itself";

  // A handler installed since is seen after the next round, as is a scheme
  // first asked about after the launch; our own scheme, which the desktop
  // names this very program for, still is no other app's.
  desktop.setSchemeHandlers({{"gleamrixdesk", "gleamrixdesk.desktop"},
                             {"laterdesk", "laterdesk.desktop"},
                             {"vivoruvi", "vexlo.desktop"}});
  // Asked before the refresh too: the own scheme is refused whatever handler the desktop names for
  // it.
  EXPECT_FALSE(app.canOpenURL("vivoruvi://auth"));
  // Moving the loop clock by the refresh interval fires the refresh timer, which starts a second
  // gathering. runUntil then waits for that gathering's count.
  loop().advance(SchemeHandlers::kRefreshSeconds);
  ASSERT_TRUE(loop().runUntil([&] { return app.schemeHandlers().gatherings() >= 2; }, 20));
  EXPECT_TRUE(app.canOpenURL("laterdesk://app"));
  EXPECT_FALSE(app.canOpenURL("vivoruvi://auth"));
  EXPECT_EQ(asked("vivoruvi"), 0u) << "our own schemes are never asked";
}

TEST_F(DesktopServicesTest, ALaunchURLReachesTheDelegateAfterItFinishedLaunching) {
  auto& app = Application::shared();
  // No loop pass follows the launch, so launch itself delivers the launch-options URL to the
  // delegate, between launched and active.
  app.launch({{kApplicationLaunchOptionsURLKey, Value(std::string("vivoruvi://auth?oauth_verifier=V"))}});
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"launched", "open vivoruvi://auth?oauth_verifier=V", "active"}));
}

TEST_F(DesktopServicesTest, MailGoesToTheMailProgramWithAPrivateCopyOfTheAttachment) {
  auto results = std::make_shared<MailResults>();
  auto mail = photoMail(results);
  // The result is already recorded when send() returns. The mail program's call is awaited only
  // afterwards.
  mail->send();
  EXPECT_EQ(results->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
  ASSERT_TRUE(desktop.waitForCalls("xdg-email", 1));
  const auto args = desktop.calls("xdg-email")[0];
  // The eight arguments are --utf8, --subject and its value, --body and its value, --attach and
  // the copy's path, and finally the one recipient kept.
  ASSERT_EQ(args.size(), 8u) << "an address that reads as an option is left out";
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 5),
            (std::vector<std::string>{"--utf8", "--subject", "Vexlo", "--body", "Look; $(touch pwned)"}));
  EXPECT_EQ(args[5], "--attach");
  EXPECT_EQ(args[7], "friend@example.com");
  const std::string copy = args[6];
  EXPECT_EQ(copy.substr(copy.find_last_of('/') + 1), "Vexlo.jpg");
  // rfind(prefix, 0) == 0 holds only when the copy's path starts with the temporary folder
  // followed by "/".
  EXPECT_EQ(copy.rfind(Paths::shared().temporary() + "/", 0), 0u);
  // Releasing the composer before reading the copy shows that the copy's lifetime does not depend
  // on it.
  mail.reset();
  EXPECT_EQ(readFile(copy), std::string("\xFF\xD8\xFFjpeg bytes", 14)) << "the copy outlives the composer";
  struct stat st {};
  // stat reads the folder that holds the copy, not the copy itself. Mask 077 selects the group and
  // other permission bits.
  ASSERT_EQ(::stat(copy.substr(0, copy.find_last_of('/')).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "only the user reads it";
  EXPECT_TRUE(outbox().empty()) << "nothing is left in the outbox";
  EXPECT_FALSE(fileExists(env.root() + "/pwned"));
}

TEST_F(DesktopServicesTest, MailTheMailProgramCouldNotTakeIsKeptInTheOutboxAndSaidSo) {
  struct Case {
    const char* name;
    bool programMissing;
    MailComposeResult result;
  } cases[] = {{"the program failed", false, MailComposeResult::Sent},
               {"no program", true, MailComposeResult::Saved}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::PathWith path(desktop.folder(), vxtest::PathWith::Rest::Dropped);
    desktop.setStatus("xdg-email", 3);
    if (c.programMissing) desktop.remove("xdg-email");
    // Alerts and the outbox persist between cases, so both are emptied first and the counts below
    // refer to this case alone.
    for (auto& alert : AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    std::filesystem::remove_all(MailComposeViewController::outboxFolder());
    auto results = std::make_shared<MailResults>();
    photoMail(results)->send();
    EXPECT_EQ(results->results, std::vector<MailComposeResult>{c.result});
    // The alert arrives on a later loop pass, so the test waits for it before reading the outbox.
    ASSERT_TRUE(loop().runUntil([&] { return !AlertView::visibleAlerts().empty(); }, 20));
    const auto kept = outbox();
    ASSERT_EQ(kept.size(), 1u);
    const auto message = AlertView::visibleAlerts().back()->message();
    // The message must contain the kept file's full path, preceded by a space and followed by a
    // full stop.
    EXPECT_NE(message.find(" " + kept[0] + "."), std::string::npos) << "names the file it kept: " << message;
    auto text = readFile(kept[0]);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("To: friend@example.com"), std::string::npos);
    EXPECT_NE(text->find("filename=\"Vexlo.jpg\""), std::string::npos);
  }
}

TEST_F(DesktopServicesTest, AHandedOverPhotoIsOpenedWithTheDesktopsOpener) {
  const std::string source = Paths::shared().temporary() + "/photo.jpg";
  ASSERT_TRUE(writeFileAtomically(source, "\xFF\xD8\xFFjpeg").ok());
  auto doc = DocumentInteractionController::interactionControllerWithURL(source);
  doc->setUTI("public.jpeg");
  ASSERT_TRUE(doc->presentOpenInMenu(Rect(), nullptr, true));
  ASSERT_TRUE(desktop.waitForCalls("xdg-open", 1));
  // The opener gets handedOverPath, not necessarily the source path, as its only argument, and
  // that file holds the source's bytes.
  EXPECT_EQ(desktop.calls("xdg-open")[0], std::vector<std::string>{doc->handedOverPath()});
  EXPECT_EQ(readFile(doc->handedOverPath()), std::string("\xFF\xD8\xFFjpeg"));
}

// The composer shows what a phone's mail sheet shows. With
// VX_KEEP_SCREENSHOTS naming a folder, the picture is kept there for a look.
TEST_F(DesktopServicesTest, ComposerShowsRecipientsSubjectBodyAndEachAttachment) {
  auto photo = Image::load(std::string(VX_SOURCE_DIR) + "/tests/data/astronaut.png");
  ASSERT_TRUE(photo);
  auto mail = std::make_shared<MailComposeViewController>();
  mail->setSubject("Vexlo");
  mail->setMessageBody("<p>Take photos with a pose guide.</p><p>Get it &amp; try it!</p>", true);
  mail->addAttachmentData(Data((*photo)->encodeJPEG(0.8)), "image/jpeg", "Vexlo.jpg");
  window->setRootViewController(mail);
  std::vector<std::string> texts;
  // Walks the view tree depth first, collecting every Label's text in visit order.
  std::function<void(View&)> collect = [&](View& v) {
    if (auto* label = dynamic_cast<Label*>(&v)) texts.push_back(label->text());
    for (auto& s : v.subviews()) collect(*s);
  };
  collect(*mail->view());
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("To:")) << "the recipients' row shows even when empty";
  EXPECT_TRUE(has("Subject:"));
  // The HTML body is expected as plain text, with paragraphs turned into lines and &amp; turned
  // into &.
  EXPECT_TRUE(has("Take photos with a pose guide.\nGet it & try it!"));
  EXPECT_TRUE(has("Vexlo.jpg"));
  // The size line must equal sizeText of the attachment's byte count, computed from the same
  // 0.8-quality JPEG encoding.
  EXPECT_TRUE(has(MailComposeSheet::sizeText((*photo)->encodeJPEG(0.8).size())));

  // The thumbnail shows the photo's colours, not the sheet's white.
  ImageView* thumbnail = nullptr;
  std::function<void(View&)> find = [&](View& v) {
    // Later matches overwrite earlier ones, so the last ImageView with an image in depth-first
    // order is the one kept.
    if (auto* image = dynamic_cast<ImageView*>(&v); image && image->image()) thumbnail = image;
    for (auto& s : v.subviews()) find(*s);
  };
  find(*mail->view());
  ASSERT_NE(thumbnail, nullptr);
  // Renders the whole window at the screen's scale. The loops below double point coordinates and
  // step every second pixel, which assumes that scale is 2.
  Compositor compositor(Screen::main().bounds().size, Screen::main().scale());
  const auto& frame = compositor.renderView(*window);
  const Rect shown = thumbnail->frame();
  int coloured = 0, total = 0;
  for (int y = int(shown.minY() * 2); y < int(shown.maxY() * 2); y += 2)
    for (int x = int(shown.minX() * 2); x < int(shown.maxX() * 2); x += 2, ++total) {
      const RGBA8 p = frame->pixelAt(x, y);
      // A sample counts as coloured when its summed distance from grey 240, taken over r, g and b,
      // exceeds 60. More than a third of the samples must be coloured.
      if (std::abs(p.r - 240) + std::abs(p.g - 240) + std::abs(p.b - 240) > 60) ++coloured;
    }
  EXPECT_GT(coloured, total / 3);
  if (const char* keep = std::getenv("VX_KEEP_SCREENSHOTS")) (void)frame->savePNG(std::string(keep) + "/mail-composer.png");
}

TEST(MailComposeSheet, HTMLBodiesReadAsPlainTextWithTheirLinksAndWithoutPictures) {
  const struct {
    const char* name;
    const char* html;
    const char* text;
  } cases[] = {
      {"paragraphs and entities", "<p>Take photos.</p><p>Get it &amp; try &lt;it&gt;!</p>", "Take photos.\nGet it & try <it>!"},
      {"white space as HTML reads it", "  one\n  two\t three <BR/>four  ", "one two three\nfour"},
      {"a picture leaves no gap", "a <br /> <br /> <img src=x.png/> <br /> <br /> b", "a\n\nb"},
      {"a link around a picture: its address", "<a href=https://e.org/app?id=1&amp;x=2> <img src=b.png/> </a>",
       "https://e.org/app?id=1&x=2"},
      {"a link with text: both", "Get <a class=\"x\" HREF='https://e.org/'>the app</a> now",
       "Get the app (https://e.org/) now"},
      {"a link showing its address: once", "<a href=\"https://e.org/\">https://e.org/</a>", "https://e.org/"},
      {"an unknown entity stays", "Fish &chips", "Fish &chips"},
  };
  for (const auto& c : cases) EXPECT_EQ(MailComposeSheet::plainText(c.html), c.text) << c.name;
}

TEST(MailComposeSheet, SizesReadAsAPersonWritesThem) {
  const struct {
    size_t bytes;
    const char* text;
  } cases[] = {{0, "0 bytes"}, {999, "999 bytes"}, {1000, "1 KB"}, {245400, "245 KB"}, {1400000, "1.4 MB"}};
  for (const auto& c : cases) EXPECT_EQ(MailComposeSheet::sizeText(c.bytes), c.text);
}

}  // namespace
