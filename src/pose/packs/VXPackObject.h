#pragma once
// Reads one pack document into cards, for the card carousel, for the pose
// picker after a download and for the store screen. Every read ends with
// exactly one report: unset on success, an error text otherwise. The report
// goes to the receiver that the starting screen set (the top screen, in the
// screens' terms). Main thread only; the report arrives before `loadXml`
// returns.

#include <functional>
#include <optional>
#include <string>

#include "pose/packs/VXCardObject.h"

namespace pose {

class VXPackObject {
 public:
  using Report = std::function<void(const std::optional<std::string>& error)>;

  void setReportReceiver(Report receiver) { receiver_ = std::move(receiver); }

  // Reads the document at `path`; every card gets `productId`. A missing or
  // unreadable file is reported as an error and leaves the cards as they were.
  void loadXml(const std::optional<std::string>& path, const std::optional<std::string>& productId);
  void parserCardXmlFinished(const std::optional<std::string>& error);

  // The cards of the last document read, in document order.
  const VXCardList& cards() const { return cards_; }
  // The cards are the reader's own; `setCards` does nothing.
  void setCards(const VXCardList&) {}
  void removeAllCards() { cards_.clear(); }

 private:
  Report receiver_;
  VXCardList cards_;
  std::optional<std::string> curPurductId_;
};

}  // namespace pose
