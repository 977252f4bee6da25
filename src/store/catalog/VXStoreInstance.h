#pragma once
// The process-wide owner of the pose-pack catalogue. It fetches the
// catalogue archive from the content server, unpacks it into the store
// folder, parses "vexlo_pro_store/store.html" into entries, puts entries the
// user already has at the end, and reports the result to the top screen
// (`parseStoreXmlFinished`) through the registered `StoreCatalogueScreens`. It decides when the catalogue is refreshed (by
// the age of the last unpack) and whether the home screen shows its "new"
// mark (by the archive's Last-Modified header). A review catalogue may
// replace the normal one on demand. It also answers the pose side's
// catalogue interface (entries and pack downloads).
//
// A catalogue is taken whole or not at all: a downloaded archive replaces
// the catalogue folder only when its document parses to the end, and a
// document that does not leaves the entries as they were.
//
// Requests, timers and reports run on the main loop; unpacking and parsing
// run on a serial queue of their own, and their results come back to the
// main loop, so the screens never wait on a large archive. The queue's first
// job clears what unpacks a crash stopped half-way left in the store folder,
// and the archives and partial bodies of downloads a killed run left, and
// writes the download records that pack folders a killed run put in place
// still carry.
//
// Every archive the store fetches (the catalogues, and the packs through
// VXPackDownload) is held to `archiveLimits()`: a download past the largest
// archive is stopped as it arrives, and the unpack keeps to the entry limits.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/NetRequestCallbacks.h"
#include "platform/core/Result.h"
#include "platform/core/RunLoop.h"
#include "pose/packs/StoreCatalogue.h"
#include "store/catalog/VXArchiveUnpack.h"
#include "store/catalog/VXStoreDocument.h"
#include "store/catalog/VXStoreFailure.h"

namespace store {
class StoreCatalogueScreens;
}

namespace net {
class NetHTTPRequest;
struct NetResponseHead;
}  // namespace net

namespace store {

class VXStoreObject;
class VXPackDownload;
class VXUnpackQueue;

class VXStoreInstance : public pose::StoreCatalogue,
                        public net::NetHTTPRequestDelegate,
                        public std::enable_shared_from_this<VXStoreInstance> {
 public:
  static constexpr double kLoadDelay = 2.0;
  static constexpr double kRefreshAge = 86400.0;
  static constexpr double kRequestTimeOut = 30.0;

  // The shared instance, made (and its first load scheduled) on first use.
  static std::shared_ptr<VXStoreInstance> sharedInstance();
  // Replaces the shared instance (tests); returns the previous one.
  static std::shared_ptr<VXStoreInstance> setShared(std::shared_ptr<VXStoreInstance> instance);
  // The screens every catalogue reports to (a null pointer stands for none);
  // returns the previous ones. Main thread.
  static std::shared_ptr<StoreCatalogueScreens> setScreens(std::shared_ptr<StoreCatalogueScreens> screens);

  // A catalogue reading the given content server ("http://host:port") for
  // the user's language; `create` schedules `loadStoreXml` after 2.0 s.
  // Timers, downloads' hand-backs and unpacked results run on `loop` (null:
  // the main loop), the catalogue's thread.
  static std::shared_ptr<VXStoreInstance> create(std::string contentServer, std::string curlang,
                                                 plat::RunLoop* loop = nullptr);
  ~VXStoreInstance() override;

  // The user's preferred language: the first of "AppleLanguages", else the locale's.
  static std::string preferredLanguage();

  // The entries in display order (the pose side reads them through
  // `storeListArrays`).
  VXStoreList& storeList() { return document_.storeList(); }
  const VXStoreList& storeList() const { return document_.storeList(); }
  void setStoreListArrays(VXStoreList list) { document_.setStoreList(std::move(list)); }
  std::shared_ptr<VXStoreObject> getStoreObjectIndex(long index) const;
  std::shared_ptr<VXStoreObject> getStoreObjectByProductId(const std::string& productId) const;
  long getPackIndexByProudctId(const std::string& productId) const;
  void cacheDownloadsPack(long index);
  void resortPacks();

  // Parses a catalogue document into the list (off the main loop); the
  // ordering and the report follow on the main loop.
  void parseStoreList(const std::string& path);
  void parserLocalStoreXml();
  void loadStoreXml();
  void downloadStoreXml();
  void downloadReviewStore();
  void applicationWillEnterForeground();
  bool isReadyingStoreData() const { return isDownloading_; }
  // The last normal catalogue failed: its request, its answer, its archive
  // or its document (the one on disk included). Entering the store then
  // fetches it again; a catalogue that arrives whole clears it.
  bool isFailedStoreData() const { return catalogueFailed_; }
  bool isLoadingXml() const;
  bool isReloadStoreXml() const { return isReloadStoreXml_; }
  void setIsReloadStoreXml(bool on) { isReloadStoreXml_ = on; }
  void finishedDownload();
  void notifyShowNewMark();
  // The store screen shows the entries: a pending Last-Modified
  // ("NewStore-Last-Modified") becomes the seen one ("Store-Last-Modified")
  // only when the catalogue in place is the one of that date; a refresh
  // that never got its catalogue in place (a full disk, a folder it cannot
  // write) leaves it pending, so the next start unpacks that catalogue.
  static void markCatalogueSeen();
  // Sends `parseStoreXmlFinished` to the top screen through the registered screens.
  void parseStoreXmlFinised(const std::optional<std::string>& message);

  // True while an unpack or a parse is on its way (tests wait on it).
  bool isBusy() const;
  // The queue that unpacks and parses, shared with the pack downloads.
  std::shared_ptr<VXUnpackQueue> unpackQueue() const;
  // The limits of the catalogue's and the packs' archives (tests make them small).
  const VXArchiveLimits& archiveLimits() const { return archiveLimits_; }
  void setArchiveLimits(const VXArchiveLimits& limits) { archiveLimits_ = limits; }

  // The pose side's view of the catalogue.
  std::vector<pose::StoreCatalogueEntry> storeListArrays() const override;

  plat::RunLoop& loop() const { return loop_; }

  // Store folder paths.
  static std::string storeDocumentPath();

 private:
  VXStoreInstance(std::string contentServer, std::string curlang, plat::RunLoop& loop);
  enum class Catalogue { Normal, Review };

  std::shared_ptr<net::NetHTTPRequest> makeCatalogueRequest(Catalogue which);
  void didHeadFinished(net::NetHTTPRequest& request, const net::NetResponseHead& head);
  void didFinishDownload(net::NetHTTPRequest& request, Catalogue which);
  void didFailDownload(net::NetHTTPRequest& request);
  void unpacked(Catalogue which, const plat::Result<void>& result);
  void finishRequest(const std::shared_ptr<net::NetHTTPRequest>& request);
  void parsed(VXStoreList list, std::string langContent, std::optional<std::string> error, VXStoreFailure failure);

  plat::RunLoop& loop_;
  std::string contentServer_;
  VXStoreDocument document_;
  std::shared_ptr<net::NetHTTPRequest> request_;
  std::vector<std::shared_ptr<net::NetHTTPRequest>> reviewRequests_;
  std::shared_ptr<VXUnpackQueue> unpackQueue_;
  VXArchiveLimits archiveLimits_ = kStoreArchiveLimits;
  std::vector<long> downloadIndexs_;
  plat::DelayedCall loadCall_;
  bool unpacking_ = false;
  bool isDownloading_ = false;
  bool isReloadStoreXml_ = false;
  bool catalogueFailed_ = false;
  // The normal catalogue response's Last-Modified, recorded as the date of
  // the catalogue in place once its archive is; unset without one (nothing
  // tells old from new, so its archive is unpacked).
  std::optional<std::string> lastModified_;
};

}  // namespace store
