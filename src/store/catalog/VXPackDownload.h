#pragma once
// Downloads one catalogue pack, or every pack of a bundle, unpacks each
// archive into the store folder and writes its download record. This is the
// work of the store's download dialog, apart from its views: the dialog (and
// the pose picker through the catalogue interface) drive it and show its
// progress and outcome.
//
// Each archive downloads through the request library to a file of its own,
// named after its pack and that one download, in the store folder (so a
// cancelled download's late work never touches a retry's archive), at most the catalogue's largest archive (a
// larger one is stopped as it arrives), and is removed after its unpack, on
// failure and on cancel. An archive replaces only its pack's own folder, and only
// when it holds nothing outside that folder and at least one of the poses
// the pack's document names. A response that is not 2xx, is empty or does
// not unpack so is a failure: no record is written. Unpacking runs on the
// store's unpack queue; every callback arrives on the main loop. A bundle
// goes on past a failing item and names the items that failed at the end.
//
// The record follows the files. A cancel stops a pack up to the moment its
// unpacked folder is about to go in place (the unpack queue asks, under a
// lock, right before): nothing is installed and nothing recorded. From that
// moment the cancel comes too late: the pack goes in place, is recorded and
// reported as any other (a bundle then stops after it), and the caller is
// told so. The unpacked folder carries its record into place
// (VXPendingRecord), so a kill between the swap and the record leaves
// nothing apart after the next start.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/NetRequestCallbacks.h"
#include "platform/core/Result.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"

namespace net {
class NetHTTPRequest;
}

namespace store {

class VXStoreInstance;
class VXStoreObject;
class VXUnpackQueue;
enum class VXStoreFailure : int;

// Tests stop a download between its pack going in place and its record (a
// kill there): the hook is asked on the main loop right before the record is
// written, and true ends the hand-back there, as the end of the program
// would. Null removes it; returns the previous one.
using VXBeforeRecordHook = bool (*)();
VXBeforeRecordHook setBeforeRecordHook(VXBeforeRecordHook hook);

class VXPackDownload : public net::NetHTTPRequestDelegate,
                       public net::NetProgressIndicator,
                       public std::enable_shared_from_this<VXPackDownload> {
 public:
  static constexpr double kPackTimeOut = 60.0;
  static constexpr double kBundleItemTimeOut = 30.0;
  static constexpr double kNextItemDelay = 0.1;

  struct Outcome {
    // The records written, in download order.
    std::vector<plat::Dictionary> records;
    // Product ids of the bundle items that failed.
    std::vector<std::string> failedItems;
    // Unset on success; the text for the user otherwise.
    std::optional<std::string> message;
  };
  using ProgressHandler = std::function<void(double)>;
  using PackHandler = std::function<void(const plat::Dictionary& record)>;
  using Completion = std::function<void(const Outcome&)>;

  static std::shared_ptr<VXPackDownload> create(std::shared_ptr<VXStoreInstance> catalogue,
                                                std::shared_ptr<VXUnpackQueue> queue);
  ~VXPackDownload() override;

  void setPackIndex(long index) { packIndex_ = index; }
  long packIndex() const { return packIndex_; }
  // Non-empty selects the bundle mode.
  void setProductPacks(std::vector<std::string> ids) { productPacks_ = std::move(ids); }
  const std::vector<std::string>& productPacks() const { return productPacks_; }
  // 0..1 over the whole download (a bundle's items share it).
  void setProgressHandler(ProgressHandler h) { onProgress_ = std::move(h); }
  // Each pack downloaded, unpacked and recorded.
  void setPackHandler(PackHandler h) { onPack_ = std::move(h); }
  // Once, at the end (not after a cancel).
  void setCompletion(Completion c) { onComplete_ = std::move(c); }

  enum class CancelOutcome : int {
    Cancelled,  // stopped; nothing more is reported
    TooLate,    // the pack in hand is going in place: it ends as usual, a bundle after it
  };
  void startDownload();
  // Stops the request and removes the partial archive, unless the unpack has
  // begun to put the pack in place.
  CancelOutcome cancelDownload();
  bool isRunning() const { return running_; }
  long curDownloadIndex() const { return curDownloadIndex_; }

  // The file the running pack's archive downloads to: the store folder +
  // the pack's name less its extension + "." + a UUID of this download +
  // ".download.zip"; "" before the first pack.
  const std::string& archivePath() const { return archive_; }

  void setProgress(double progress) override;

 private:
  VXPackDownload(std::shared_ptr<VXStoreInstance> catalogue, std::shared_ptr<VXUnpackQueue> queue);
  void startDownloadProduct();
  void startDownloadPacks();
  void startDownloadNext();
  void delayDownloadNext();
  void fetch(std::shared_ptr<VXStoreObject> entry, double timeOut);
  // Why the entry's pack cannot be downloaded into a folder of its own: a
  // name the store folder cannot take, or a folder another product has.
  struct Refusal {
    VXStoreFailure cause;
    std::string reason;  // for the log
  };
  std::optional<Refusal> packRefusal(const VXStoreObject& entry) const;
  // Logs why the entry's pack is refused; returns what the user is told.
  static std::string refusedPack(const VXStoreObject& entry, const Refusal& refusal);
  // The pose archives the pack's document (in the catalogue folder) names
  // inside the pack's own folder, as paths within that folder. Main thread.
  static std::vector<std::string> packPoses(const VXStoreObject& entry);
  // Whether the unpacked pack folder holds at least one of them; the unpack
  // queue asks before the folder replaces the pack's.
  static plat::Result<void> holdsAnyOf(const std::string& folder, const std::vector<std::string>& poses);
  void didFinishDownload(net::NetHTTPRequest& request);
  void didFailDownload(net::NetHTTPRequest& request);
  void itemDone(const std::optional<std::string>& failure);
  // The bundle's end, with the items that failed named.
  void finishBundle();
  void stopdownload();
  void finish(std::optional<std::string> message);

  std::shared_ptr<VXStoreInstance> catalogue_;
  std::shared_ptr<VXUnpackQueue> queue_;
  std::shared_ptr<net::NetHTTPRequest> packRequest_;
  std::shared_ptr<VXStoreObject> entry_;
  std::string archive_;
  long packIndex_ = -1;
  long curDownloadIndex_ = 0;
  std::vector<std::string> productPacks_;
  Outcome outcome_;
  std::optional<std::string> lastError_;
  ProgressHandler onProgress_;
  PackHandler onPack_;
  Completion onComplete_;
  // Whether the pack being unpacked may still be cancelled; shared with its
  // unpack job.
  struct UnpackCommit;
  std::shared_ptr<UnpackCommit> commit_;
  plat::DelayedCall nextCall_;
  bool running_ = false;
  bool cancelled_ = false;
  // A cancel came too late for the pack in hand: a bundle ends after it.
  bool endAfterPack_ = false;
};

}  // namespace store
