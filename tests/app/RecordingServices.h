/*
 * Journal is a shared pointer to one vector, so every double built from the same makeJournal
 * result appends to the same list, in call order. Boolean arguments are written as YES or NO. Two
 * doubles also keep state: analytics tracks whether a session is running, and sharing lets the
 * test choose its URL answer and whether work is under way.
 */
#pragma once
// Recording doubles of the subsystems the shell calls: every call appends a
// line to one shared journal, so a test sees the order across subsystems.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsService.h"
#include "pose/PackListService.h"
#include "share/ShareProgressService.h"
#include "share/SharingService.h"
#include "store/ImageCacheService.h"
#include "store/StoreCatalogService.h"

namespace apptest {

using Journal = std::shared_ptr<std::vector<std::string>>;

// Each call gives a new, empty journal; doubles share a journal only when they are handed the same
// pointer.
inline Journal makeJournal() { return std::make_shared<std::vector<std::string>>(); }

class RecordingAnalytics final : public analytics::AnalyticsService {
 public:
  explicit RecordingAnalytics(Journal j) : j_(std::move(j)) {}
  void setAppVersion(const std::string& v) override { j_->push_back("analytics.setAppVersion " + v); }
  void setCrashReportingEnabled(bool on) override {
    j_->push_back(std::string("analytics.setCrashReportingEnabled ") + (on ? "YES" : "NO"));
  }
  void startSession(const std::string& key) override {
    j_->push_back("analytics.startSession " + key);
    running_ = true;
  }
  void logError(const std::string& id, const std::string& message, const plat::Exception* e) override {
    j_->push_back("analytics.logError " + id + " " + message + " " + (e ? e->reason() : "-"));
  }
  // Runs from the session's start until stopped.
  void stop() override {
    j_->push_back("analytics.stop");
    running_ = false;
  }
  bool isRunning() const override { return running_; }

 private:
  Journal j_;
  // False until startSession and again after stop.
  bool running_ = false;
};

class RecordingImageCache final : public store::ImageCacheService {
 public:
  explicit RecordingImageCache(Journal j) : j_(std::move(j)) {}
  void makeShared() override { j_->push_back("imageCache.sharedCache"); }
  void removeAll(bool disk) override { j_->push_back(std::string("imageCache.removeAll ") + (disk ? "YES" : "NO")); }

 private:
  Journal j_;
};

class RecordingStore final : public store::StoreCatalogService {
 public:
  explicit RecordingStore(Journal j) : j_(std::move(j)) {}
  void makeShared() override { j_->push_back("store.sharedInstance"); }
  void applicationWillEnterForeground() override { j_->push_back("store.applicationWillEnterForeground"); }
  void downloadReviewStore() override { j_->push_back("store.downloadReviewStore"); }

 private:
  Journal j_;
};

class RecordingPackList final : public pose::PackListService {
 public:
  explicit RecordingPackList(Journal j) : j_(std::move(j)) {}
  void makeShared() override { j_->push_back("packList.sharedInstance"); }

 private:
  Journal j_;
};

class RecordingProgress final : public share::ShareProgressService {
 public:
  explicit RecordingProgress(Journal j) : j_(std::move(j)) {}
  void showUpdateProgress(const std::string& m) override { j_->push_back("progress.show " + m); }
  void updateMessage(const std::string& m, bool closable) override {
    // The closable suffix is appended only when the flag is true.
    j_->push_back("progress.update " + m + (closable ? " closable" : ""));
  }
  void removeProgress(bool animated) override { j_->push_back(std::string("progress.remove ") + (animated ? "YES" : "NO")); }
  void progressFinished() override { j_->push_back("progress.finished"); }

 private:
  Journal j_;
};

// Sharing: the answer to a callback URL is set by the test, and so is
// whether an upload is under way (until the roads are cancelled).
class RecordingSharing final : public share::SharingService {
 public:
  explicit RecordingSharing(Journal j) : j_(std::move(j)) {}
  // Returned as is from handleOpenURL. The tests use nullopt for a URL that no service takes.
  std::optional<bool> callbackAnswer = true;
  // Set by tests and cleared by cancelUploads, which is the only state hasWorkUnderWay reports.
  bool uploading = false;

  void startServices() override { j_->push_back("sharing.startServices"); }
  std::optional<bool> handleOpenURL(const std::string& url) override {
    j_->push_back("sharing.handleOpenURL " + url);
    return callbackAnswer;
  }
  void showSharePanel(const share::SharePhoto& photo) override { j_->push_back("share.panel " + photo.clipBounds); }
  void cancelUploads() override {
    j_->push_back("sharing.cancelUploads");
    uploading = false;
  }
  bool hasWorkUnderWay() const override { return uploading; }

 private:
  Journal j_;
};

}  // namespace apptest
