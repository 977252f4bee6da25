/*
 * Keeps the process-wide pose-pack catalogue. It schedules a first load, downloads the normal or
 * review catalogue archive, and unpacks and parses it on the unpack queue. The entries are then
 * handed back to the run loop, where they replace the document's list. User defaults hold the last
 * unpack's date and three Last-Modified values (seen, pending, in place), which decide refreshes,
 * the new mark and whether an archive is unpacked. A request's callbacks run didHeadFinished, then
 * didFinishDownload or didFailDownload, then unpacked, parseStoreList and parsed, which reports to
 * the registered screens. Queue jobs reach the instance only through a weak pointer, so late
 * results of a destroyed instance are dropped.
 */
#include "store/catalog/VXStoreInstance.h"

#include <unistd.h>

#include "net/NetHTTPRequest.h"
#include "platform/core/Descriptor.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Locale.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXPosePack.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/StoreCatalogueScreens.h"
#include "store/catalog/VXArchiveUnpack.h"
#include "store/catalog/VXDownloadFile.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXLeftoverDownloads.h"
#include "store/catalog/VXPendingRecord.h"
#include "store/catalog/VXStoreFailure.h"
#include "store/catalog/VXStoreObject.h"
#include "store/catalog/VXStoreSettings.h"
#include "store/catalog/VXUnpackQueue.h"

namespace store {

namespace {

// Wall-clock time of the last successful unpack; its age against kRefreshAge decides whether the
// catalogue is fetched again.
constexpr const char* kDownloadDateKey = "xmlDownloadDate";
// The Last-Modified the user has already been shown; a header equal to it raises no new mark.
constexpr const char* kSeenLastModifiedKey = "Store-Last-Modified";
// A Last-Modified differing from the seen one, pending until markCatalogueSeen; while it is set
// and non-empty the new mark is shown.
constexpr const char* kNewLastModifiedKey = "NewStore-Last-Modified";
// The Last-Modified of the catalogue in place: written with
// "xmlDownloadDate" after a normal catalogue's unpack, removed after the
// review catalogue's (its date is not the normal one's).
constexpr const char* kInPlaceLastModifiedKey = "InPlaceStore-Last-Modified";

// A function-local static, so the slot exists on first use whatever the order of static
// initialisation.
std::shared_ptr<VXStoreInstance>& sharedStoreInstance() {
  static std::shared_ptr<VXStoreInstance> instance;
  return instance;
}

std::shared_ptr<StoreCatalogueScreens>& registeredCatalogueScreens() {
  static std::shared_ptr<StoreCatalogueScreens> screens;
  return screens;
}

// A screen may register others while it hears a report, so each report
// holds the screens it goes to.
std::shared_ptr<StoreCatalogueScreens> catalogueScreens() {
  // A null-object fallback, so callers never test the screens for null.
  static const std::shared_ptr<StoreCatalogueScreens> none = std::make_shared<NullStoreCatalogueScreens>();
  auto screens = registeredCatalogueScreens();
  return screens ? screens : none;
}

bool endsWith(const std::string& s, const std::string& tail) {
  // For example "store.zip" ends with "zip"; the size test keeps compare from starting before the
  // string.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the catalogue in place is the one of `lastModified` (unset: a
// response without the header, which tells nothing).
bool isInPlace(const std::optional<std::string>& lastModified) {
  // An unset header returns false before defaults are read; an unset key never equals a set value.
  return lastModified && plat::UserDefaults::standard().stringForKey(kInPlaceLastModifiedKey) == lastModified;
}

bool hasNewLastModified() {
  auto v = plat::UserDefaults::standard().stringForKey(kNewLastModifiedKey);
  // A stored empty string counts as no pending mark.
  return v && !v->empty();
}

// The product ids a bundle's pack list in `folder` names; runs on the
// unpack queue.
std::vector<std::string> readPackList(const std::string& folder, const std::string& pack) {
  // A pack name that isPlainFileName rejects yields no ids, and no file is opened.
  if (!pose::VXStoreLayout::isPlainFileName(pack)) return {};
  pose::VXPosePack list;
  list.loadXml(folder + "/" + pack);
  // A list without ids gives an empty vector.
  return list.packIds().value_or(std::vector<std::string>{});
}

// A catalogue is taken whole or not at all: the document of an unpacked
// catalogue folder must parse to its end, its bundles' pack lists read from
// the same folder, before the folder takes the place of the catalogue's.
// Runs on the unpack queue.
plat::Result<void> readsWhole(const std::string& folder, const std::string& curlang) {
  // A folder without store.html is refused in the unpack error domain, so the unpack does not put
  // it in place.
  auto bytes = plat::readFile(folder + "/store.html");
  if (!bytes) return plat::Error::withDescription(kArchiveUnpackErrorDomain, long(VXArchiveUnpackError::Refused),
                                                  "the archive holds no store.html");
  // Pack lists are read from the candidate folder rather than the catalogue in place, so the check
  // covers the new bundles.
  VXStoreDocument document(curlang, [folder](const std::string& pack) { return readPackList(folder, pack); });
  return document.parse(*bytes);
}

}  // namespace

std::shared_ptr<VXStoreInstance> VXStoreInstance::sharedInstance() {
  auto& i = sharedStoreInstance();
  // Made lazily from the configured content server and the preferred language; create also
  // schedules the first load.
  if (!i) i = create(VXStoreSettings::contentServer(), preferredLanguage());
  return i;
}

std::shared_ptr<VXStoreInstance> VXStoreInstance::setShared(std::shared_ptr<VXStoreInstance> instance) {
  // After the swap the new instance is shared and `instance` holds the previous one, which is
  // returned.
  std::swap(sharedStoreInstance(), instance);
  return instance;
}

std::shared_ptr<StoreCatalogueScreens> VXStoreInstance::setScreens(std::shared_ptr<StoreCatalogueScreens> screens) {
  std::swap(registeredCatalogueScreens(), screens);
  return screens;
}

std::string VXStoreInstance::preferredLanguage() {
  // Only a non-empty AppleLanguages whose first item is a string is used; anything else falls back
  // to the locale.
  if (auto langs = plat::UserDefaults::standard().arrayForKey("AppleLanguages"))
    if (!langs->empty() && (*langs)[0].isString()) return (*langs)[0].asString();
  return plat::Locale::current().language();
}

std::shared_ptr<VXStoreInstance> VXStoreInstance::create(std::string contentServer, std::string curlang,
                                                         plat::RunLoop* loop) {
  // The constructor is private, so the instance is built with new rather than make_shared.
  std::shared_ptr<VXStoreInstance> instance(
      new VXStoreInstance(std::move(contentServer), std::move(curlang), loop ? *loop : plat::RunLoop::main()));
  plat::logf("curlang = %@", instance->document_.curlang());
  // A pack folder that went in place in a run killed before its record was
  // written carries that record; it is written before the catalogue is read,
  // and record files this program did not leave go untaken.
  auto carriers = std::make_shared<std::vector<std::string>>();
  // The first job on a serial queue, so every later unpack or parse runs after the sweep;
  // `carriers` carries the queue's findings to the loop-side closure.
  instance->unpackQueue_->run(
      [temporary = plat::Paths::shared().temporary(), carriers] {
        sweepUnfinishedUnpacks(pose::VXStoreLayout::storeFolder());
        sweepLeftoverDownloads(pose::VXStoreLayout::storeFolder(), temporary);
        *carriers = VXPendingRecord::carriers(pose::VXStoreLayout::storeFolder());
      },
      [carriers] { VXPendingRecord::takeCarried(*carriers); });
  // A weak pointer, so the delayed load does nothing once the instance is gone; loadCall_ keeps
  // the call so the destructor can cancel it.
  std::weak_ptr<VXStoreInstance> weak = instance;
  instance->loadCall_ =
      instance->loop_.performAfter<VXStoreInstance>(kLoadDelay, weak, [](VXStoreInstance& s) { s.loadStoreXml(); });
  return instance;
}

VXStoreInstance::VXStoreInstance(std::string contentServer, std::string curlang, plat::RunLoop& loop)
    : loop_(loop),
      contentServer_(std::move(contentServer)),
      document_(std::move(curlang),
                [](const std::string& pack) { return readPackList(pose::VXStoreLayout::catalogueFolder(), pack); }),
      unpackQueue_(std::make_shared<VXUnpackQueue>(loop)) {}

VXStoreInstance::~VXStoreInstance() {
  // Cancels the pending load, drops the normal request, and detaches each review request so none
  // calls back into a destroyed instance.
  loadCall_.cancel();
  finishedDownload();
  for (auto& r : reviewRequests_) {
    r->setDelegate({});
    if (!r->isFinished()) r->cancel();
  }
}

std::string VXStoreInstance::storeDocumentPath() {
  return pose::VXStoreLayout::catalogueFolder() + "/store.html";
}

std::shared_ptr<VXStoreObject> VXStoreInstance::getStoreObjectIndex(long index) const {
  const auto& list = document_.storeList();
  // Out-of-range indices, e.g. -1 or the list's size, give null.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)];
}

std::shared_ptr<VXStoreObject> VXStoreInstance::getStoreObjectByProductId(const std::string& productId) const {
  for (const auto& e : document_.storeList())
    if (e->productId() && *e->productId() == productId) return e;
  return nullptr;
}

long VXStoreInstance::getPackIndexByProudctId(const std::string& productId) const {
  const auto& list = document_.storeList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->productId() && *list[i]->productId() == productId) return static_cast<long>(i);
  // -1 when no entry has the id.
  return -1;
}

// Indices into the list as it stands now; resortPacks resolves them later, so a list changed in
// between moves other entries.
void VXStoreInstance::cacheDownloadsPack(long index) { downloadIndexs_.push_back(index); }

void VXStoreInstance::resortPacks() {
  if (downloadIndexs_.empty()) return;
  auto& list = storeList();
  VXStoreList moved;
  // Every index is resolved before anything is erased, since erasing shifts later positions;
  // out-of-range indices are skipped. For [A,B,C,D] with indices {1,3}, moved is [B,D] and the
  // list becomes [A,C,B,D].
  for (long i : downloadIndexs_)
    if (auto e = getStoreObjectIndex(i)) moved.push_back(e);
  for (const auto& e : moved) list.erase(std::find(list.begin(), list.end(), e));
  list.insert(list.end(), moved.begin(), moved.end());
  downloadIndexs_.clear();
}

void VXStoreInstance::parseStoreList(const std::string& path) {
  // The parse works on a copy of document_, so the queue never touches the live document; only
  // parsed takes its list.
  auto state = std::make_shared<VXStoreDocument>(document_);
  auto error = std::make_shared<std::optional<std::string>>();
  // Defaults to Unreadable; becomes Missing only when the read fails and the file is absent.
  auto failure = std::make_shared<VXStoreFailure>(VXStoreFailure::Unreadable);
  std::weak_ptr<VXStoreInstance> weak = weak_from_this();
  unpackQueue_->run(
      [state, error, failure, path] {
        auto bytes = plat::readFile(path);
        if (!bytes) {
          *error = "cannot read " + plat::shownPath(path) + ": " + bytes.error().localizedDescription();
          // A read error on a file that exists stays Unreadable.
          if (!plat::fileExists(path)) *failure = VXStoreFailure::Missing;
          return;
        }
        if (auto read = state->parse(*bytes); !read.ok()) *error = read.error().localizedDescription();
      },
      [weak, state, error, failure] {
        // Through the weak pointer, so a destroyed instance drops the result.
        if (auto self = weak.lock())
          self->parsed(std::move(state->storeList()), state->langContent(), *error, *failure);
      });
}

void VXStoreInstance::parsed(VXStoreList list, std::string langContent, std::optional<std::string> error,
                             VXStoreFailure failure) {
  // An error that is set but empty counts as success.
  if (error && !error->empty()) {
    // Nothing of a refused document is kept: the entries read before the
    // fault would offer a catalogue that is not the server's.
    plat::logf("VXStoreInstance: the catalogue document was not read: %@", *error);
    catalogueFailed_ = true;
    parseStoreXmlFinised(storeFailureText(failure));
    return;
  }
  document_.setStoreList(std::move(list));
  document_.setLangContent(std::move(langContent));
  // Entries with a download record, which the user already has, go after the others.
  moveOwnedToEnd(storeList(), VXDownloadRecords::all());
  parseStoreXmlFinised(std::nullopt);
}

void VXStoreInstance::parserLocalStoreXml() {
  // An absent document parses nothing and sends no report; the reload flag is cleared either way.
  if (plat::fileExists(storeDocumentPath())) parseStoreList(storeDocumentPath());
  isReloadStoreXml_ = false;
}

void VXStoreInstance::loadStoreXml() {
  if (!plat::fileExists(storeDocumentPath())) {
    downloadStoreXml();
    return;
  }
  auto date = plat::UserDefaults::standard().dateForKey(kDownloadDateKey);
  // Within kRefreshAge (86400 s): an unpack 3 hours ago only parses the local document and shows a
  // pending mark. An older or missing date parses the local document and downloads as well.
  if (date && loop_.clock().wallNow() - date->secondsSince1970 < kRefreshAge) {
    if (hasNewLastModified()) notifyShowNewMark();
    parseStoreList(storeDocumentPath());
    return;
  }
  parseStoreList(storeDocumentPath());
  downloadStoreXml();
}

void VXStoreInstance::applicationWillEnterForeground() {
  if (catalogueScreens()->isReviewingApp()) return;
  auto date = plat::UserDefaults::standard().dateForKey(kDownloadDateKey);
  // Unlike loadStoreXml, a missing date means no refresh, and an age equal to kRefreshAge is not
  // yet old. Refreshes are also skipped while reviewing, while a request runs, or while unpacking.
  if (!date || loop_.clock().wallNow() - date->secondsSince1970 <= kRefreshAge) return;
  if (request_ && !request_->isFinished()) return;
  if (unpacking_) return;
  downloadStoreXml();
}

bool VXStoreInstance::isLoadingXml() const { return request_ && !request_->isFinished(); }

// The choice of catalogue sets only the URL path and the archive name; the limit, timeout and
// callbacks are the same.
std::shared_ptr<net::NetHTTPRequest> VXStoreInstance::makeCatalogueRequest(Catalogue which) {
  const bool review = which == Catalogue::Review;
  auto request = net::NetHTTPRequest::requestWithURL(
      contentServer_ + (review ? VXStoreSettings::kReviewArchivePath : VXStoreSettings::kCatalogueArchivePath));
  (void)plat::makeDirectories(pose::VXStoreLayout::storeFolder());
  request->setDownloadDestinationPath(pose::VXStoreLayout::storeFolder() + "/" +
                                      (review ? pose::VXStoreLayout::kReviewArchiveName
                                              : pose::VXStoreLayout::kCatalogueArchiveName));
  request->setMaxDownloadSize(archiveLimits_.maxArchiveSize);
  request->setDelegate(weak_from_this());
  request->setTimeOutSeconds(kRequestTimeOut);
  // `which` is captured so the finish routes to normal or review handling; the casts rely on the
  // delegate being this instance.
  request->setDidFinishSelector([which](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest& r) {
    static_cast<VXStoreInstance&>(d).didFinishDownload(r, which);
  });
  request->setDidFailSelector([](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest& r) {
    static_cast<VXStoreInstance&>(d).didFailDownload(r);
  });
  request->setDidHeadSelector(
      [](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest& r, const net::NetResponseHead& head) {
        static_cast<VXStoreInstance&>(d).didHeadFinished(r, head);
      });
  return request;
}

void VXStoreInstance::downloadStoreXml() {
  // A previous response's date must not be recorded for this one, and any running normal request
  // is cut first.
  isDownloading_ = true;
  lastModified_.reset();
  if (request_) finishRequest(request_);
  request_ = makeCatalogueRequest(Catalogue::Normal);
  request_->startAsynchronous();
}

void VXStoreInstance::downloadReviewStore() {
  // Drops any normal request in flight; review requests stay in reviewRequests_ until the
  // destructor detaches them.
  finishedDownload();
  auto request = makeCatalogueRequest(Catalogue::Review);
  reviewRequests_.push_back(request);
  request->startAsynchronous();
}

void VXStoreInstance::didHeadFinished(net::NetHTTPRequest& request, const net::NetResponseHead& head) {
  // Only a successful answer says anything about the catalogue: an error
  // page's date is not the catalogue's. A chunked answer has no length and
  // still carries the catalogue.
  if (!isSuccessStatus(head.statusCode)) return;
  // A declared length of "0" is an empty answer and says nothing.
  auto length = head.headers.value("Content-Length");
  if (length && *length == "0") return;
  auto& defaults = plat::UserDefaults::standard();
  auto lastModified = head.headers.value("Last-Modified");
  const bool lastModifiedMissing = !lastModified || lastModified->empty();
  // Only the normal request's header is recorded; a review request leaves lastModified_ alone.
  if (&request == request_.get()) lastModified_ = lastModifiedMissing ? std::nullopt : lastModified;
  if (lastModifiedMissing) {
    // Nothing to compare: no mark (it would stay forever); the archive is
    // unpacked whatever the mark says.
    defaults.removeObjectForKey(kNewLastModifiedKey);
  } else if (defaults.stringForKey(kSeenLastModifiedKey) == lastModified) {
    defaults.removeObjectForKey(kNewLastModifiedKey);
  } else {
    // A date differing from the seen one becomes pending, and the mark is shown at once.
    defaults.setObject(plat::Value(*lastModified), kNewLastModifiedKey);
    notifyShowNewMark();
  }
  (void)defaults.synchronize();
}

void VXStoreInstance::notifyShowNewMark() { catalogueScreens()->showStoreNewMark(); }

void VXStoreInstance::markCatalogueSeen() {
  auto& defaults = plat::UserDefaults::standard();
  auto latest = defaults.stringForKey(kNewLastModifiedKey);
  // A pending date is promoted only when the catalogue in place carries it: pending X with X in
  // place becomes seen; with Y in place it stays pending.
  if (!latest || latest->empty() || defaults.stringForKey(kInPlaceLastModifiedKey) != latest) return;
  defaults.setObject(plat::Value(*latest), kSeenLastModifiedKey);
  defaults.removeObjectForKey(kNewLastModifiedKey);
  (void)defaults.synchronize();
}

void VXStoreInstance::parseStoreXmlFinised(const std::optional<std::string>& message) {
  catalogueScreens()->parseStoreXmlFinished(message);
}

void VXStoreInstance::didFinishDownload(net::NetHTTPRequest& request, Catalogue which) {
  plat::logf("didFinishDownload");
  const std::string path = request.downloadDestinationPath();
  const bool review = which == Catalogue::Review;
  // Only the normal request sits in request_, so a review request has nothing to drop.
  auto done = [&] {
    if (!review) finishedDownload();
  };
  // The file decides, not the declared length: a chunked answer declares none.
  const int status = request.responseStatusCode();
  // A non-2xx status, or a downloaded file of size zero or less, counts as no archive.
  if (!isSuccessStatus(status) || downloadedFileSize(path) <= 0) {
    plat::logf("VXStoreInstance: the catalogue request answered %d with no archive", status);
    if (!review) catalogueFailed_ = true;
    parseStoreXmlFinised(storeFailureText(answerFailure(status)));
    ::unlink(path.c_str());
    // The local document is parsed only when no entries are shown, so a list already on screen
    // stays.
    if (!review && storeList().empty()) parserLocalStoreXml();
    done();
    return;
  }
  // A catalogue is left unpacked only when the one in place is of the date
  // the server gives: the seen date says nothing of what is in place (the
  // review catalogue, a refresh that never got in place, a server that went
  // back to an older date). After a failure the archive is unpacked whatever
  // its date says: the catalogue in hand may be the one that failed.
  if (!endsWith(path, "zip") || (!review && !catalogueFailed_ && isInPlace(lastModified_) &&
                                 plat::fileExists(storeDocumentPath()))) {
    ::unlink(path.c_str());
    // Left unpacked: a path not ending in "zip", or a normal catalogue with no failure pending
    // whose Last-Modified equals the in-place one and whose document exists; the archive is
    // removed either way.
    done();
    return;
  }
  // Blocks a foreground refresh until unpacked runs.
  unpacking_ = true;
  auto result = std::make_shared<plat::Result<void>>();
  std::weak_ptr<VXStoreInstance> weak = weak_from_this();
  unpackQueue_->run(
      [path, result, curlang = document_.curlang(), limits = archiveLimits_] {
        *result = unpackArchive(
            path, pose::VXStoreLayout::storeFolder(), pose::VXStoreLayout::kCatalogueFolderName,
            [&curlang](const std::string& folder) { return readsWhole(folder, curlang); }, limits);
        // The removal failure is recorded only when the unpack itself succeeded, so an unpack
        // error is never overwritten.
        if (::unlink(path.c_str()) != 0 && result->ok())
          *result = plat::Error::withDescription(kArchiveUnpackErrorDomain, long(VXArchiveUnpackError::Folder),
                                                 "the archive could not be removed");
      },
      [weak, which, result] {
        // Through the weak pointer, so a destroyed instance drops the result.
        if (auto self = weak.lock()) self->unpacked(which, *result);
      });
}

void VXStoreInstance::unpacked(Catalogue which, const plat::Result<void>& result) {
  unpacking_ = false;
  const bool review = which == Catalogue::Review;
  if (!result.ok()) {
    // The log gets the full technical text; the user gets only the cause.
    plat::logf("VXStoreInstance unpack failed: %@", failureLogText(result.error()));
    if (!review) catalogueFailed_ = true;
    // A catalogue archive that does not unpack is one the store cannot read;
    // one that could not be written says why.
    const VXStoreFailure failure = fileFailure(result.error());
    // Unpack means no system error lay beneath, so the archive or its document was refused and is
    // said as Unreadable. A full disk beneath gives NoSpace with the store's wording.
    parseStoreXmlFinised(storeFailureText(failure == VXStoreFailure::Unpack ? VXStoreFailure::Unreadable : failure,
                                          VXStoreSubject::Catalogue));
    if (!review && storeList().empty()) parserLocalStoreXml();
    if (!review) finishedDownload();
    return;
  }
  auto& defaults = plat::UserDefaults::standard();
  // The date is written for a review catalogue too. The in-place date is set only for a normal
  // catalogue with a header; otherwise it is removed, so isInPlace fails and the next normal
  // archive is unpacked.
  defaults.setObject(plat::Value(plat::Date{loop_.clock().wallNow()}), kDownloadDateKey);
  if (!review && lastModified_)
    defaults.setObject(plat::Value(*lastModified_), kInPlaceLastModifiedKey);
  else
    defaults.removeObjectForKey(kInPlaceLastModifiedKey);
  (void)defaults.synchronize();
  // Only a normal catalogue that arrived whole clears the failure.
  if (!review) catalogueFailed_ = false;
  if (review) {
    // A review catalogue is parsed at once, whatever screen is on top.
    parseStoreList(storeDocumentPath());
    isReloadStoreXml_ = false;
    return;
  }
  // With entries shown on the store screen, the reload is deferred through isReloadStoreXml_;
  // otherwise the new document is parsed now.
  if (!storeList().empty() && catalogueScreens()->isStoreScreenOnTop()) {
    isReloadStoreXml_ = true;
  } else {
    parserLocalStoreXml();
  }
  finishedDownload();
}

void VXStoreInstance::didFailDownload(net::NetHTTPRequest& request) {
  auto error = request.error();
  plat::logf("didFailDownload = %@", error ? failureLogText(*error) : std::string());
  ::unlink(request.downloadDestinationPath().c_str());
  // Identity with request_ tells the normal request from a review one.
  const bool normal = &request == request_.get();
  if (normal) catalogueFailed_ = true;
  if (storeList().empty()) parserLocalStoreXml();
  if (normal) finishedDownload();
  // A failure without an error sends no report.
  if (error) parseStoreXmlFinised(requestFailureText(request, VXStoreSubject::Catalogue));
}

void VXStoreInstance::finishRequest(const std::shared_ptr<net::NetHTTPRequest>& request) {
  // Callbacks are cleared before the cancel, so cancelling cannot call back into this instance.
  request->setDelegate({});
  request->setDidFinishSelector(nullptr);
  request->setDidFailSelector(nullptr);
  request->setDidHeadSelector(nullptr);
  request->setDownloadProgressDelegate({});
  if (!request->isFinished()) {
    request->cancel();
    plat::logf("VXStoreInstance [_request cancel] ");
  }
}

void VXStoreInstance::finishedDownload() {
  if (request_) {
    finishRequest(request_);
    request_.reset();
  }
  // Cleared even when no request was held.
  isDownloading_ = false;
}

std::vector<pose::StoreCatalogueEntry> VXStoreInstance::storeListArrays() const {
  std::vector<pose::StoreCatalogueEntry> out;
  for (const auto& e : document_.storeList())
    out.push_back({e->pack().value_or(""), e->productId().value_or(""), e->name().value_or("")});
  return out;
}

std::shared_ptr<VXUnpackQueue> VXStoreInstance::unpackQueue() const { return unpackQueue_; }

// Counts queued and running jobs, pack downloads' included, since the queue is shared.
bool VXStoreInstance::isBusy() const { return unpackQueue_->pending() > 0; }

}  // namespace store
