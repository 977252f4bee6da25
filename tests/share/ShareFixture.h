#pragma once
// The stage of the share tests: a key window with a navigation controller
// (the top screen composers are presented from), the built bundle (tile,
// mascot and watermark pictures), a recording analytics recorder, a share
// object over a recording progress box, and helpers to set settings and
// look for text on the window.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analytics/AnalyticsEvents.h"
#include "kit/KitFixture.h"
#include "kit/VXCustomAlterView.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/store/Settings.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Label.h"
#include "share/ShareProgressService.h"
#include "share/VXShareObject.h"

namespace sharetest {

class RecordingEvents final : public analytics::AnalyticsEvents {
 public:
  void logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool) override {
    events.emplace_back(name, parameters.value_or(plat::Dictionary{}));
  }
  void endTimedEvent(const std::string&, const std::optional<plat::Dictionary>&) override {}
  void logError(const std::string&, const std::string&, const plat::Exception*) override {}
  void logError(const std::string&, const std::string&, const plat::Error*) override {}
  // The "To" values of the "Share Photo" events, in order.
  std::vector<std::string> sharedTo() const {
    std::vector<std::string> out;
    for (const auto& [name, parameters] : events)
      if (name == "Share Photo") out.push_back(parameters.at("To").asString());
    return out;
  }
  std::vector<std::pair<std::string, plat::Dictionary>> events;
};

class RecordingProgress final : public share::ShareProgressService {
 public:
  void showUpdateProgress(const std::string& message) override { calls.push_back("show " + message); }
  void updateMessage(const std::string& message, bool closable) override {
    calls.push_back("update " + message + (closable ? " closable" : ""));
  }
  void removeProgress(bool) override { calls.push_back("remove"); }
  void progressFinished() override { calls.push_back("finished"); }
  std::vector<std::string> calls;
};

class ShareTest : public vxtest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    previousBundle_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(std::string(VX_BINARY_DIR) + "/resources"));
    previousEvents_ = analytics::setAnalyticsEvents(events);
    top = std::make_shared<plat::ViewController>();
    showNavigation(top);
    shareObject = std::make_shared<share::VXShareObject>(progress);
  }
  void TearDown() override {
    shareObject.reset();
    top.reset();
    analytics::setAnalyticsEvents(previousEvents_);
    plat::Bundle::setMain(previousBundle_);
    KitTest::TearDown();
  }

  // Replaces the data root's settings file with these lines and rereads it.
  void setSettings(const std::vector<std::pair<std::string, std::string>>& values) {
    std::ofstream out(env.root() + "/settings");
    for (const auto& [key, value] : values) out << "\"" << key << "\" = \"" << value << "\";\n";
    out.close();
    plat::Settings::setShared(nullptr);
  }

  // With VEXLO_LOOK_DIR set, the window once its animations have settled,
  // as "<name>.png" there, for a person to look at.
  void saveLook(const std::string& name) {
    const char* dir = std::getenv("VEXLO_LOOK_DIR");
    if (!dir) return;
    loop().advance(0.5);
    (void)plat::Compositor().renderView(*window)->savePNG(std::string(dir) + "/" + name + ".png");
  }

  // Whether a modal alert covers the window.
  bool alertShown() const { return window->viewWithTag(kit::VXCustomAlterView::kAlphaViewTag) != nullptr; }

  // Whether a label anywhere on the window shows `text`.
  bool windowShows(const std::string& text) const { return shows(*window, text); }
  // The text of a label on the window that holds `fragment`; "" when none does.
  std::string windowTextWith(const std::string& fragment) const { return textWith(*window, fragment); }

  // A plain photo of `w` × `h` pixels.
  static std::shared_ptr<plat::Image> photo(int w, int h, plat::Color fill = plat::Color::rgb(200, 30, 30)) {
    plat::GraphicsContext gc(plat::Size{double(w), double(h)}, 1.0, true);
    gc.setFillColor(fill);
    gc.fillRect(plat::Rect(0, 0, w, h));
    return gc.makeImage();
  }

  std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
  std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();
  std::shared_ptr<plat::ViewController> top;
  std::shared_ptr<share::VXShareObject> shareObject;

 private:
  static bool shows(const plat::View& view, const std::string& text) {
    if (auto* label = dynamic_cast<const plat::Label*>(&view); label && label->text() == text) return true;
    for (const auto& sub : view.subviews())
      if (shows(*sub, text)) return true;
    return false;
  }
  static std::string textWith(const plat::View& view, const std::string& fragment) {
    if (auto* label = dynamic_cast<const plat::Label*>(&view); label && label->text().find(fragment) != std::string::npos)
      return label->text();
    for (const auto& sub : view.subviews())
      if (auto text = textWith(*sub, fragment); !text.empty()) return text;
    return "";
  }
  std::shared_ptr<plat::Bundle> previousBundle_;
  std::shared_ptr<analytics::AnalyticsEvents> previousEvents_;
};

}  // namespace sharetest
