/*
 * Downloads one catalogue pack, or each pack of a product bundle in turn, hands the archive to the
 * unpack queue and records the pack once its folder is in place. A non-empty productPacks_ makes a
 * bundle walked by curDownloadIndex_; otherwise packIndex_ names a single entry. fetch starts the
 * request, and its finish or failure callback leads to itemDone, which either calls finish,
 * handing outcome_ to onComplete_, or schedules the next bundle item. UnpackCommit settles the
 * race between a main-thread cancel and the queue's swap.
 */
#include "store/catalog/VXPackDownload.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "net/NetHTTPRequest.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "pose/packs/VXPackObject.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXArchiveUnpack.h"
#include "store/catalog/VXDownloadFile.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXPackFolderClaim.h"
#include "store/catalog/VXPendingRecord.h"
#include "store/catalog/VXStoreFailure.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"
#include "store/catalog/VXUnpackQueue.h"

namespace store {

namespace {
VXBeforeRecordHook gBeforeRecordHook = nullptr;
}  // namespace

// A set hook that returns true stops the unpack completion before it settles the record; the
// previous hook is returned.
VXBeforeRecordHook setBeforeRecordHook(VXBeforeRecordHook hook) { return std::exchange(gBeforeRecordHook, hook); }

// Decides, once, between a cancel and the unpacked folder going in place:
// the unpack queue commits right before the swap, the main thread cancels;
// whichever comes first holds.
struct VXPackDownload::UnpackCommit {
  std::mutex mutex;
  bool cancelled = false;
  bool committed = false;
  // Unpack queue: whether the folder may go in place.
  bool commit() {
    std::lock_guard<std::mutex> lock(mutex);
    // Whichever call runs first wins: after cancel() this answers false, and after commit()
    // cancel() answers false.
    committed = !cancelled;
    return committed;
  }
  // Main thread: whether the cancel came in time.
  bool cancel() {
    std::lock_guard<std::mutex> lock(mutex);
    cancelled = !committed;
    return cancelled;
  }
};

// Only a shared_ptr owner works here, because fetch and the unpack completion use weak_from_this.
std::shared_ptr<VXPackDownload> VXPackDownload::create(std::shared_ptr<VXStoreInstance> catalogue,
                                                       std::shared_ptr<VXUnpackQueue> queue) {
  return std::shared_ptr<VXPackDownload>(new VXPackDownload(std::move(catalogue), std::move(queue)));
}

VXPackDownload::VXPackDownload(std::shared_ptr<VXStoreInstance> catalogue, std::shared_ptr<VXUnpackQueue> queue)
    : catalogue_(std::move(catalogue)), queue_(std::move(queue)) {}

VXPackDownload::~VXPackDownload() {
  nextCall_.cancel();
  if (running_) (void)cancelDownload();
}

// A too-long name maps to PackNameTooLong and any other name refusal to NameUnusable; a folder
// claimed by another catalogue entry or stored record gives FolderTaken.
std::optional<VXPackDownload::Refusal> VXPackDownload::packRefusal(const VXStoreObject& entry) const {
  using Cause = pose::VXStoreLayout::PackNameRefusal::Cause;
  if (auto refusal = pose::VXStoreLayout::packNameRefusal(entry.pack().value_or("")))
    return Refusal{refusal->cause == Cause::TooLong ? VXStoreFailure::PackNameTooLong : VXStoreFailure::NameUnusable,
                   refusal->reason};
  if (auto claimed = packFolderClaimedByAnother(entry, catalogue_->storeList(), VXDownloadRecords::all()))
    return Refusal{VXStoreFailure::FolderTaken, *claimed};
  return std::nullopt;
}

void VXPackDownload::startDownload() {
  // A start while running is ignored; each run resets the cancel, the too-late flag, the outcome,
  // the error and the item index of the last one.
  if (running_) return;
  running_ = true;
  cancelled_ = false;
  endAfterPack_ = false;
  outcome_ = {};
  lastError_.reset();
  curDownloadIndex_ = 0;
  if (!productPacks_.empty()) {
    startDownloadPacks();
  } else if (packIndex_ < 0) {
    finish(std::string(kFileDoesNotExist));
  } else {
    startDownloadProduct();
  }
}

void VXPackDownload::startDownloadProduct() {
  if (packRequest_) return;
  auto entry = catalogue_->getStoreObjectIndex(packIndex_);
  if (!entry || !entry->downloadurl() || entry->downloadurl()->empty()) {
    finish(std::string(kFileDoesNotExist));
    return;
  }
  if (auto refusal = packRefusal(*entry)) {
    finish(refusedPack(*entry, *refusal));
    return;
  }
  fetch(entry, kPackTimeOut);
}

void VXPackDownload::finishBundle() {
  // Items skipped in startDownloadPacks are no failures, so a bundle may end without a message
  // having fetched nothing.
  if (outcome_.failedItems.empty()) {
    finish(std::nullopt);
    return;
  }
  std::string names;
  for (const auto& id : outcome_.failedItems) names += (names.empty() ? "" : ", ") + id;
  // Example: lastError_ "X" with failed items a and b gives "X (a, b)"; only the latest error text
  // is kept.
  finish(plat::format("%@ (%@)", lastError_.value_or(kFileDoesNotExist), names));
}

void VXPackDownload::startDownloadPacks() {
  if (static_cast<size_t>(curDownloadIndex_) >= productPacks_.size()) {
    finishBundle();
    return;
  }
  const std::string& id = productPacks_[static_cast<size_t>(curDownloadIndex_)];
  auto entry = catalogue_->getStoreObjectByProductId(id);
  // A missing entry, one failing checkDownloadListStatus or one without a URL is passed over and
  // not counted as failed.
  if (!entry || !entry->checkDownloadListStatus() || !entry->downloadurl() || entry->downloadurl()->empty()) {
    startDownloadNext();
    return;
  }
  // A refused name counts as failed, and the next item starts at once, without itemDone's delay.
  if (auto refusal = packRefusal(*entry)) {
    lastError_ = refusedPack(*entry, *refusal);
    outcome_.failedItems.push_back(id);
    startDownloadNext();
    return;
  }
  fetch(entry, kBundleItemTimeOut);
}

std::string VXPackDownload::refusedPack(const VXStoreObject& entry, const Refusal& refusal) {
  plat::logf("VXPackDownload: refused the pack name \"%@\" of %@: %@", entry.pack().value_or(""),
             entry.productId().value_or(""), refusal.reason);
  return storeFailureText(refusal.cause);
}

void VXPackDownload::fetch(std::shared_ptr<VXStoreObject> entry, double timeOut) {
  entry_ = std::move(entry);
  archive_ = *pose::VXStoreLayout::packArchivePath(*entry_->pack());
  auto request = net::NetHTTPRequest::requestWithURL(*entry_->downloadurl());
  request->setDownloadDestinationPath(archive_);
  // Capped at the catalogue's largest archive size, from the same limits the unpack applies.
  request->setMaxDownloadSize(catalogue_->archiveLimits().maxArchiveSize);
  // Both delegates are weak; stopdownload detaches them and the selectors before cancelling, so no
  // callback reaches this object afterwards.
  request->setDelegate(weak_from_this());
  request->setDownloadProgressDelegate(weak_from_this());
  request->setTimeOutSeconds(timeOut);
  request->setDidFinishSelector([](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest& r) {
    static_cast<VXPackDownload&>(d).didFinishDownload(r);
  });
  request->setDidFailSelector([](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest& r) {
    static_cast<VXPackDownload&>(d).didFailDownload(r);
  });
  packRequest_ = request;
  setProgress(0);
  request->startAsynchronous();
}

void VXPackDownload::setProgress(double progress) {
  if (!onProgress_) return;
  progress = std::min(std::max(progress, 0.0), 1.0);
  // Example: item 1 of 3 at 0.5 shows (0.5 + 1) / 3 = 0.5 of the whole bundle.
  if (!productPacks_.empty())
    progress = (progress + static_cast<double>(curDownloadIndex_)) / static_cast<double>(productPacks_.size());
  onProgress_(progress);
}

void VXPackDownload::didFinishDownload(net::NetHTTPRequest& request) {
  plat::logf("VXDownloadPackView didFinishDownload request.contentLength = %lld",
             static_cast<long long>(request.contentLength()));
  packRequest_.reset();
  // The file on disk decides, not the declared length: a chunked answer
  // declares none.
  const int status = request.responseStatusCode();
  // A non-2xx status or a missing or empty file removes the archive and ends the item.
  if (!isSuccessStatus(status) || downloadedFileSize(archive_) <= 0) {
    const auto url = request.url();
    plat::logf("VXPackDownload: %@ answered %d with no pack", url ? url->absoluteStringWithoutUserInfo() : "", status);
    ::unlink(archive_.c_str());
    itemDone(storeFailureText(answerFailure(status)));
    return;
  }
  auto unpacked = std::make_shared<plat::Result<void>>();
  std::weak_ptr<VXPackDownload> weakSelf = weak_from_this();
  const std::string target = pose::VXStoreLayout::storeFolder();
  const std::string folderName = pose::VXStoreLayout::deletingPathExtension(*entry_->pack());
  const plat::Dictionary record = VXDownloadRecords::recordFor(*entry_);
  // The record is left in the unpacked folder under a fresh token, so a pack that goes in place
  // carries it; the completion then settles or forgets that token.
  const std::string token = VXPendingRecord::newToken();
  commit_ = std::make_shared<UnpackCommit>();
  // The folder carries its record into place, and goes only when no cancel
  // came first.
  auto readyToPlace = [poses = packPoses(*entry_), record, token,
                       commit = commit_](const std::string& folder) -> plat::Result<void> {
    // Runs on the unpack queue; the poses were read from the pack's document when the lambda was
    // made, and at least one must be in the folder.
    VX_TRY(holdsAnyOf(folder, poses));
    VX_TRY(VXPendingRecord::leave(folder, record, token));
    // Committing last keeps a refusal by the checks from blocking a later cancel; a cancel that
    // won makes unpackArchive refuse the swap and remove its staging folder.
    if (!commit->commit())
      return plat::Error::withDescription(kArchiveUnpackErrorDomain, long(VXArchiveUnpackError::Refused),
                                          "the download was cancelled");
    return {};
  };
  // The first closure unpacks and removes the archive whatever the result; the second reads that
  // result through unpacked.
  queue_->run(
      [archive = archive_, target, folderName, readyToPlace = std::move(readyToPlace),
       limits = catalogue_->archiveLimits(), unpacked] {
        *unpacked = unpackArchive(archive, target, folderName, readyToPlace, limits);
        ::unlink(archive.c_str());
      },
      [weakSelf, unpacked, folder = target + "/" + folderName, record, token] {
        // A pack in place is recorded whoever still listens.
        if (unpacked->ok()) {
          if (gBeforeRecordHook && gBeforeRecordHook()) return;
          VXPendingRecord::settle(folder, record, token);
        } else {
          VXPendingRecord::forget(token);
        }
        auto self = weakSelf.lock();
        // After a cancel, a finish or the object's end, nothing more is reported.
        if (!self || self->cancelled_ || !self->running_) return;
        self->commit_.reset();
        if (!unpacked->ok()) {
          plat::logf("VXDownloadPackView unpack failed: %@", failureLogText(unpacked->error()));
          self->itemDone(storeFailureText(fileFailure(unpacked->error())));
          return;
        }
        self->outcome_.records.push_back(record);
        // In a bundle the index comes from the product id, as packIndex_ names only the single
        // entry; a negative index skips the cache.
        long index = self->productPacks_.empty() ? self->packIndex_
                                                 : self->catalogue_->getPackIndexByProudctId(
                                                       self->entry_->productId().value_or(""));
        if (index >= 0) self->catalogue_->cacheDownloadsPack(index);
        if (self->onPack_) self->onPack_(record);
        self->itemDone(std::nullopt);
      });
}

void VXPackDownload::didFailDownload(net::NetHTTPRequest& request) {
  auto error = request.error();
  plat::logf("VXDownloadPackView didFailDownload: %@", error ? failureLogText(*error) : std::string("no error"));
  packRequest_.reset();
  ::unlink(archive_.c_str());
  itemDone(requestFailureText(request, VXStoreSubject::Pack));
}

std::vector<std::string> VXPackDownload::packPoses(const VXStoreObject& entry) {
  std::vector<std::string> poses;
  if (!entry.pack()) return poses;
  // Example: if the folder is "abc/", a card path "abc/p1.pgp" gives "p1.pgp", while "abc/" itself
  // or any path outside it is left out.
  const std::string folder = pose::VXStoreLayout::deletingPathExtension(*entry.pack()) + "/";
  pose::VXPackObject reader;
  reader.loadXml(pose::VXStoreLayout::packDocumentPath(*entry.pack()), entry.productId());
  for (const auto& card : reader.cards()) {
    const auto& path = card->pgpPath();
    if (path && path->size() > folder.size() && path->compare(0, folder.size(), folder) == 0)
      poses.push_back(path->substr(folder.size()));
  }
  return poses;
}

plat::Result<void> VXPackDownload::holdsAnyOf(const std::string& folder, const std::vector<std::string>& poses) {
  // One pose found is enough; an empty list is always refused, with its own reason.
  for (const auto& pose : poses)
    if (plat::fileExists(folder + "/" + pose)) return {};
  return plat::Error::withDescription(kArchiveUnpackErrorDomain, long(VXArchiveUnpackError::Refused),
                                      poses.empty() ? "the pack's document names no pose in its folder"
                                                    : "the archive holds none of the pack's poses");
}

void VXPackDownload::itemDone(const std::optional<std::string>& failure) {
  if (productPacks_.empty()) {
    finish(failure);
    return;
  }
  // In a bundle a failure records the current item's id and becomes the latest error text.
  if (failure) {
    lastError_ = failure;
    outcome_.failedItems.push_back(productPacks_[static_cast<size_t>(curDownloadIndex_)]);
  }
  // Set by a cancel that came too late: the committed pack is counted, then the bundle ends.
  if (endAfterPack_) {
    finishBundle();
    return;
  }
  delayDownloadNext();
}

void VXPackDownload::startDownloadNext() {
  ++curDownloadIndex_;
  setProgress(0);
  startDownloadPacks();
}

void VXPackDownload::delayDownloadNext() {
  std::weak_ptr<VXPackDownload> weakSelf = weak_from_this();
  // Runs through a weak pointer after kNextItemDelay; nextCall_ keeps the handle that
  // cancelDownload and the destructor drop.
  nextCall_ = catalogue_->loop().performAfter<VXPackDownload>(kNextItemDelay, weakSelf,
                                                              [](VXPackDownload& d) { d.startDownloadNext(); });
}

void VXPackDownload::stopdownload() {
  if (!packRequest_) return;
  auto request = std::move(packRequest_);
  request->setDelegate({});
  request->setDidFinishSelector(nullptr);
  request->setDidFailSelector(nullptr);
  request->setDownloadProgressDelegate({});
  if (!request->isFinished()) request->cancel();
}

VXPackDownload::CancelOutcome VXPackDownload::cancelDownload() {
  // The queue already committed: the pack will go in place and be recorded, and the download ends
  // after it.
  if (commit_ && !commit_->cancel()) {
    endAfterPack_ = true;
    return CancelOutcome::TooLate;
  }
  cancelled_ = true;
  running_ = false;
  nextCall_.cancel();
  stopdownload();
  // A cancel that won before the commit leaves commit() answering false, so the unpack refuses its
  // swap.
  if (!archive_.empty()) ::unlink(archive_.c_str());
  return CancelOutcome::Cancelled;
}

void VXPackDownload::finish(std::optional<std::string> message) {
  // Stops a request still under way before reporting; clearing running_ lets a later startDownload
  // through.
  stopdownload();
  running_ = false;
  outcome_.message = std::move(message);
  if (onComplete_) onComplete_(outcome_);
}

}  // namespace store
