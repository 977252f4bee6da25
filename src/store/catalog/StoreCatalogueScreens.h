#pragma once
// What the store catalogue tells the screens and asks of them: the end of a
// catalogue load (sent on to the top screen), the home screen's "new" mark,
// whether the store was entered for review, and whether a store screen is on
// top (a finished refresh then waits for it to close). The catalogue holds no
// screen of its own; the store screens provide the implementation, which the
// shell registers through the store service at start-up. Main thread only.

#include <optional>
#include <string>

namespace store {

class StoreCatalogueScreens {
 public:
  virtual ~StoreCatalogueScreens() = default;
  // A catalogue load ended: unset on success, the text for the user otherwise.
  virtual void parseStoreXmlFinished(const std::optional<std::string>& message) = 0;
  // The catalogue on the server is newer than the one the user has seen.
  virtual void showStoreNewMark() = 0;
  // True while the store was entered through the review long press.
  virtual bool isReviewingApp() const = 0;
  // True while a store screen is the top screen.
  virtual bool isStoreScreenOnTop() const = 0;
};

// Stands in while no screens are registered: tells no one, asks nothing.
class NullStoreCatalogueScreens final : public StoreCatalogueScreens {
 public:
  void parseStoreXmlFinished(const std::optional<std::string>&) override {}
  void showStoreNewMark() override {}
  bool isReviewingApp() const override { return false; }
  bool isStoreScreenOnTop() const override { return false; }
};

}  // namespace store
