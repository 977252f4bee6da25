#pragma once
// The process-wide list of every card on the device. Made at start-up, it
// reads the pack documents of the downloaded packs (the user default
// "downloadProductLists", newest first) and then of the built-in packs (the
// bundle's "Pack" list), once; afterwards each finished download adds its
// cards through `addDownloadCards`. Main thread only; the whole list is read
// before the constructor returns.
//
// A downloaded pack is read only when its folder under the store holds at
// least 3 entries and its document lies in the catalogue folder, so a
// half-unpacked pack offers no poses. Unreadable or malformed documents are
// skipped (the cards completed before a fault stay); nothing is shown to
// the user.

#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "pose/packs/VXCardObject.h"

namespace pose {

class VXMyPackObject {
 public:
  // Reads the whole list (`initPose`). Tests build their own; the program
  // uses `sharedInstance`.
  VXMyPackObject();
  VXMyPackObject(const VXMyPackObject&) = delete;
  VXMyPackObject& operator=(const VXMyPackObject&) = delete;

  // The one instance of the program, made on first use.
  static VXMyPackObject& sharedInstance();

  void initPose();
  // Reads the queued packs in order until the queue is exhausted.
  void parsePack();
  void finishParsePack();
  // Reads one pack document; the cards get the product id of the queue's head.
  void loadXml(const std::string& path, const std::optional<std::string>& productId);

  // Every card, newest download first; unset until the first document begins.
  const std::optional<VXCardList>& localCardsArray() const { return localCardsArray_; }
  void setLocalCardsArray(std::optional<VXCardList> cards) { localCardsArray_ = std::move(cards); }

  // Puts a downloaded pack's cards (all of one pack) at the front, replacing
  // that pack's old cards. An empty list does nothing.
  void addDownloadCards(const VXCardList& cards);

  // The packs still to be read; unset once reading has ended.
  const std::optional<plat::Array>& myPackArrays() const { return myPackArrays_; }

 private:
  // The document of the head record, or unset when the record is skipped.
  std::optional<std::string> documentPathOf(const plat::Value& record) const;

  std::optional<plat::Array> myPackArrays_;
  std::optional<VXCardList> localCardsArray_;
};

}  // namespace pose
