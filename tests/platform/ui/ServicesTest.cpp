/*
 * Exercises the platform's service objects against the fixture's virtual-clock main loop and the
 * test environment's file tree. It covers display link and accelerometer timing, alert taps, mail
 * messages written to an outbox, and social sheets. It also covers document hand-over copies and
 * their pruning, pasteboards kept as files, background task expiry, and URL opening through an
 * external handler. Timers and callbacks run only when loop().advance moves the clock, so their
 * order is fixed. Files are checked by reading them back from the paths the objects report.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "UiFixture.h"
#include "platform/core/OperationQueue.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/PropertyList.h"
#include "platform/store/Settings.h"
#include "platform/ui/Accelerometer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SocialComposeViewController.h"

using namespace plat;

namespace {

using ServicesTest = vxtest::UiTest;

// The link ticks sixty times a second, so advancing one second gives 60 ticks; the extra 1e-6 puts
// the tick due at exactly 1.0 s inside the span.
TEST_F(ServicesTest, DisplayLinkTicksSixtyTimesASecondUntilInvalidated) {
  int ticks = 0;
  auto link = DisplayLink::create([&](DisplayLink& l) {
    ++ticks;
    if (ticks == 90) l.invalidate();
  });
  link->addToRunLoop(loop());
  loop().advance(1.0 + 1e-6);
  EXPECT_EQ(ticks, 60);
  // While paused, half a second of virtual time adds no ticks.
  link->setPaused(true);
  loop().advance(0.5);
  EXPECT_EQ(ticks, 60);
  link->setPaused(false);
  // Two seconds would give 120 more ticks, but the callback invalidates the link at tick 90, so
  // the count stops there.
  loop().advance(2.0);
  EXPECT_EQ(ticks, 90);
}

TEST_F(ServicesTest, AccelerometerSamplesOnAVirtualClockArriveAtTheirOwnTime) {
  // Script time: each sample is handled on the main loop as it is taken, so
  // a tilt between two samples is seen by exactly the later one.
  AccelerometerSource::shared().setAcceleration({0.25, -1.0, 0});
  // The handler is given this queue, yet the test expects every call on the main loop's thread;
  // offMain latches any call made from another thread.
  auto queue = std::make_shared<OperationQueue>();
  MotionManager m;
  std::vector<double> ys, times;
  const auto mainThread = std::this_thread::get_id();
  bool offMain = false;
  m.startAccelerometerUpdates(queue, [&](const AccelerometerData* d, const Error*) {
    offMain = offMain || std::this_thread::get_id() != mainThread;
    ys.push_back(d->acceleration.y);
    times.push_back(d->timestamp);
  });
  EXPECT_TRUE(m.isAccelerometerActive());
  const double start = loop().now();
  // Samples come every 0.1 s: advancing 0.15 takes one at start+0.1 with y = -1.0, and after the
  // tilt the samples at 0.2 and 0.3 both read 0.5, giving three values.
  loop().advance(0.15);
  AccelerometerSource::shared().setAcceleration({0, 0.5, -1});
  loop().advance(0.2);
  EXPECT_FALSE(offMain);
  EXPECT_EQ(ys, (std::vector<double>{-1.0, 0.5, 0.5}));
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[0] - start, 0.1, 1e-9);
  // After stopping, another second adds no sample, and waiting on the queue makes sure nothing was
  // still pending.
  m.stopAccelerometerUpdates();
  loop().advance(1);
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_EQ(ys.size(), 3u);
  // Puts the shared source back to its default acceleration so later tests don't inherit this
  // tilt.
  AccelerometerSource::shared().setAcceleration({});
}

// Delegate that records each clicked button index in the order of the clicks.
struct AlertRecorder : AlertViewDelegate {
  std::vector<int> clicked;
  void alertViewClickedButtonAtIndex(AlertView&, int i) override { clicked.push_back(i); }
};

TEST_F(ServicesTest, AlertButtonsReportTheirIndexByTap) {
  auto rec = std::make_shared<AlertRecorder>();
  auto alert = std::make_shared<AlertView>("Rate Vexlo", "Please rate", rec, "No, Thanks",
                                           std::vector<std::string>{"Rate It Now", "Remind Me Later"});
  // The cancel title plus two other titles make three buttons, with cancel at index 0, so the
  // first other title is index 1.
  EXPECT_EQ(alert->numberOfButtons(), 3);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  alert->show();
  ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
  // Find button 1 on screen and tap it.
  View* button = alert->viewWithTag(1);
  ASSERT_NE(button, nullptr);
  Point p = button->convertPointTo({button->bounds().midX(), button->bounds().midY()}, nullptr);
  tap(p);
  // One tap both reports index 1 and dismisses the alert, taking it out of the visible list and
  // off its superview.
  EXPECT_EQ(rec->clicked, (std::vector<int>{1}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  EXPECT_EQ(alert->superview(), nullptr);
}

// Delegate that records every finish result in order.
struct MailRecorder : MailComposeDelegate {
  std::vector<MailComposeResult> results;
  void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult r, const Error*) override {
    results.push_back(r);
  }
};

TEST_F(ServicesTest, MailComposerWritesAnRfc5322MessageToTheOutbox) {
  auto rec = std::make_shared<MailRecorder>();
  auto mail = std::make_shared<MailComposeViewController>();
  mail->setMailComposeDelegate(rec);
  // The subject holds CR LF; the checks below expect each of the two characters turned into a
  // space ("Vexlo  Bcc"), so the rest stays inside the Subject line and never starts a header line
  // of its own.
  mail->setSubject("Vexlo\r\nBcc: victim@example.com");
  mail->setToRecipients({"friend@example.com"});
  mail->setMessageBody("<b>Try Vexlo</b>", true);
  mail->addAttachmentData(Data(std::string("\x89PNG", 4)), "image/png", "photo.png");
  // Quotes, slashes and backslashes are taken out of a name, nothing else.
  mail->addAttachmentData(Data(std::string("x")), "image/png", "a\"b/..\\c.png");
  mail->send();
  ASSERT_EQ(rec->results, (std::vector<MailComposeResult>{MailComposeResult::Sent}));
  // lastWrittenPath names the message file that send wrote, and it must begin with the outbox
  // folder.
  auto text = readFile(mail->lastWrittenPath());
  ASSERT_TRUE(text);
  EXPECT_EQ(mail->lastWrittenPath().rfind(MailComposeViewController::outboxFolder(), 0), 0u);
  EXPECT_NE(text->find("To: friend@example.com\r\n"), std::string::npos);
  EXPECT_NE(text->find("Subject: Vexlo  Bcc: victim@example.com\r\n"), std::string::npos);  // no header injection
  EXPECT_EQ(text->find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(text->find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
  EXPECT_NE(text->find("PGI+VHJ5IFZleGxvPC9iPg=="), std::string::npos);  // the body in base64
  EXPECT_NE(text->find("filename=\"photo.png\""), std::string::npos);
  // After stripping, the second name reads ab..c.png in both the Content-Type name and the
  // disposition filename.
  EXPECT_NE(text->find("Content-Type: image/png; name=\"ab..c.png\"\r\n"), std::string::npos);
  EXPECT_NE(text->find("Content-Disposition: attachment; filename=\"ab..c.png\"\r\n"), std::string::npos);
  EXPECT_NE(text->find("MIME-Version: 1.0"), std::string::npos);
  // Cancel after a send still reports to the delegate, appending Cancelled as the latest result.
  mail->cancel();
  EXPECT_EQ(rec->results.back(), MailComposeResult::Cancelled);
}

TEST_F(ServicesTest, MailComposerCanSendUnlessTheSettingSaysNoAccountIsSetUp) {
  const struct {
    const char* line;
    bool canSend;
  } cases[] = {{"", true}, {"\"MailAccountSetUp\" = \"NO\";", false}, {"\"MailAccountSetUp\" = \"YES\";", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream(env.root() + "/settings") << c.line << "\n";
    // Clearing the shared Settings makes the next lookup see the file just written rather than
    // settings read before.
    Settings::setShared(nullptr);
    EXPECT_EQ(MailComposeViewController::canSendMail(), c.canSend);
  }
}

TEST_F(ServicesTest, SocialSheetsAreUnavailableForEveryService) {
  // Both named service types and an unknown one all report unavailable and yield no controller.
  for (const char* type : {kServiceTypeFacebook, kServiceTypeTwitter, "com.example.other"}) {
    EXPECT_FALSE(SocialComposeViewController::isAvailableForServiceType(type)) << type;
    EXPECT_EQ(SocialComposeViewController::composeViewControllerForServiceType(type), nullptr) << type;
  }
}

// Two hand-overs of one source must make two distinct copies in the hand-over folder, each with
// the source's bytes, mode 0600 and a .plist record beside it holding the type, the source file
// name and the annotation.
TEST_F(ServicesTest, DocumentHandOverCopiesTheFileWithItsTypeAndAnnotationBeside) {
  const std::string source = Paths::shared().temporary() + "/photo.igo";
  ASSERT_TRUE(writeFileAtomically(source, "\xFF\xD8\xFFjpeg").ok());
  std::vector<std::string> copies;
  for (int i = 0; i < 2; ++i) {
    auto doc = DocumentInteractionController::interactionControllerWithURL(source);
    doc->setUTI("com.instagram.exclusivegram");
    doc->setAnnotation({{"InstagramCaption", Value("Vexlo")}});
    ASSERT_TRUE(doc->presentOpenInMenu(Rect(), nullptr, true));
    copies.push_back(doc->handedOverPath());
  }
  ASSERT_NE(copies[0], copies[1]) << "a second hand-over does not overwrite the first";
  for (const auto& copy : copies) {
    EXPECT_EQ(copy.rfind(DocumentInteractionController::handOverFolder() + "/", 0), 0u);
    EXPECT_EQ(readFile(copy), std::string("\xFF\xD8\xFFjpeg"));
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // Only the permission bits are compared, so the copy must be read/write for its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto record = readPropertyListFile(copy + ".plist");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->asDictionary().at("UTI").asString(), "com.instagram.exclusivegram");
    EXPECT_EQ(record->asDictionary().at("name").asString(), "photo.igo");
    EXPECT_EQ(record->asDictionary().at("annotation").asDictionary().at("InstagramCaption").asString(), "Vexlo");
  }
  EXPECT_TRUE(fileExists(source)) << "the original stays where it was";

  // A source that does not exist makes presentOpenInMenu fail, sets lastError and leaves no
  // hand-over path.
  auto missing = DocumentInteractionController::interactionControllerWithURL(env.root() + "/tmp/none.jpg");
  EXPECT_FALSE(missing->presentOpenInMenu(Rect(), nullptr, true));
  EXPECT_TRUE(missing->lastError());
  EXPECT_TRUE(missing->handedOverPath().empty());
}

// Hand-over copies are for another program to read once: each hand-over
// removes the copies (and their records) older than a day.
TEST_F(ServicesTest, DocumentHandOverPrunesCopiesOlderThanADay) {
  const std::string folder = DocumentInteractionController::handOverFolder();
  ASSERT_TRUE(makeDirectories(folder, 0700));
  const time_t now = std::time(nullptr);
  // Each planted file is aged by now minus age; the one-day line falls between 86400+60 (removed)
  // and 86400-60 (kept), and a .plist record shares its copy's fate.
  struct Planted {
    std::string name;
    time_t age;
    bool kept;
  } planted[] = {
      {"100-Vexlo.jpg", 2 * 86400, false},
      {"100-Vexlo.jpg.plist", 2 * 86400, false},
      {"200-gleamrix.igo", 86400 + 60, false},
      {"300-Vexlo.jpg", 86400 - 60, true},
      {"300-Vexlo.jpg.plist", 86400 - 60, true},
  };
  for (const auto& p : planted) {
    const std::string path = folder + "/" + p.name;
    ASSERT_TRUE(writeFileAtomically(path, "x", 0600).ok());
    // utimes takes access and modification times as two timevals; both are set to now - age
    // seconds.
    const struct timeval times[2] = {{now - p.age, 0}, {now - p.age, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
  }
  const std::string source = Paths::shared().temporary() + "/photo.jpg";
  ASSERT_TRUE(writeFileAtomically(source, "\xFF\xD8\xFFjpeg").ok());
  auto doc = DocumentInteractionController::interactionControllerWithURL(source);
  // The hand-over itself does the pruning: afterwards only the 300- pair remains of the planted
  // files, and the new copy exists.
  ASSERT_TRUE(doc->presentOpenInMenu(Rect(), nullptr, true));
  for (const auto& p : planted) EXPECT_EQ(fileExists(folder + "/" + p.name), p.kept) << p.name;
  EXPECT_TRUE(fileExists(doc->handedOverPath()));
}

TEST_F(ServicesTest, PersistentNamedPasteboardsSurviveAsFiles) {
  // Without create, a name not yet used yields nullptr.
  EXPECT_EQ(Pasteboard::withName("org.DeviceUID.slot.3", false), nullptr);
  auto pb = Pasteboard::withName("org.DeviceUID.slot.3", true);
  pb->setPersistent(true);
  pb->setData(Data(std::string("record")), "org.DeviceUID");
  // A name with path characters stays inside the pasteboard folder.
  auto odd = Pasteboard::withName("../../etc/x", true);
  odd->setPersistent(true);
  odd->setString("hello");
  struct stat st;
  // The ../../etc/x name must not create an etc folder under the test root.
  EXPECT_NE(stat((env.root() + "/etc").c_str(), &st), 0);
  // Two files, both inside the pasteboard folder.
  int files = 0;
  // is_regular_file converts to 0 or 1, so files counts regular files; exactly two means each
  // persistent pasteboard wrote one file.
  for (auto& e : std::filesystem::directory_iterator(env.root() + "/Pasteboards")) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
  // Looking the name up again without create finds the persisted board with its data.
  auto again = Pasteboard::withName("org.DeviceUID.slot.3", false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->dataForType("org.DeviceUID"), Data(std::string("record")));
  Pasteboard::general().setString("copied");
  EXPECT_EQ(Pasteboard::general().string(), "copied");
  auto img = Image::create(2, 2);
  // The same image given twice is stored as two entries.
  Pasteboard::general().setImages({img, img});
  EXPECT_EQ(Pasteboard::general().images().size(), 2u);
}

// Background tasks count down only after enterBackground: 700 s in the foreground expires nothing.
// In the background, 599 s leaves 1 s remaining, so the allowance is 600 s, and one more second
// runs the open task's handler once.
TEST_F(ServicesTest, BackgroundTasksExpireOnlyInTheBackground) {
  auto& app = Application::shared();
  int expired = 0;
  auto id = app.beginBackgroundTask([&] { ++expired; });
  // This task is ended before launch, so its handler (adding 100) must never run.
  auto ended = app.beginBackgroundTask([&] { expired += 100; });
  app.endBackgroundTask(ended);
  app.launch();
  loop().advance(700);
  EXPECT_EQ(expired, 0);
  app.enterBackground();
  loop().advance(599);
  EXPECT_EQ(expired, 0);
  EXPECT_NEAR(app.backgroundTimeRemaining(), 1, 1e-6);
  loop().advance(1);
  EXPECT_EQ(expired, 1);
  app.endBackgroundTask(id);
  app.enterForeground();
  // Back in the foreground, the remaining time is reported as a value above 1e9 seconds.
  EXPECT_GT(app.backgroundTimeRemaining(), 1e9);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
}

// Schemes open only after addOpenableScheme. The URL holds a space, a semicolon and quotes, and
// the handler script must get it as exactly one argument with none of it run as a command.
TEST_F(ServicesTest, OpenedUrlsAreRecordedAndHandedToTheHandlerAsOneArgument) {
  auto& app = Application::shared();
  EXPECT_FALSE(app.canOpenURL("instagram://app"));
  EXPECT_FALSE(app.openURL("instagram://app"));
  app.addOpenableScheme("instagram");
  EXPECT_TRUE(app.canOpenURL("instagram://app"));
  // A handler that writes its argument count and first argument.
  std::string handler = env.root() + "/handler.sh", out = env.root() + "/out.txt";
  {
    std::ofstream f(handler);
    // The script prints the argument count and first argument, joined by |, into out.txt.
    f << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << "'\n";
  }
  chmod(handler.c_str(), 0755);
  setenv("VEXLO_SETTING_URLHandlerProgram", handler.c_str(), 1);
  // A new shared Settings replaces the current one so the handler setting from the environment
  // variable just set is seen.
  Settings::setShared(std::make_shared<Settings>("", "", true));
  std::string url = "http://example.com/a b;touch '" + env.root() + "/pwned'";
  EXPECT_TRUE(app.openURL(url));
  // Polled until the handler has written it: a file not there yet is no error.
  std::optional<std::string> got;
  // Polls up to 200 times, 10 ms apart (about two seconds); the assignment in the condition ends
  // the loop once readFile returns a value.
  for (int i = 0; i < 200 && !(got = std::optional<std::string>(readFile(out))); ++i) usleep(10000);
  unsetenv("VEXLO_SETTING_URLHandlerProgram");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "1|" + url);
  struct stat st;
  // The marker file the URL's trailing command would create must be absent.
  EXPECT_NE(stat((env.root() + "/pwned").c_str(), &st), 0);
  // openedURLs records the URL exactly as given, last in the list.
  EXPECT_EQ(app.openedURLs().back(), url);
}

}  // namespace
