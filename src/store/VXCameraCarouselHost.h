#pragma once
// What the camera's pack picker asks of the pose browser it sits in (which
// lives on a higher floor and implements this): the pack title, a
// description in place of the cards, and the cards of a catalogue pack or
// of a built-in pack. Main thread only.

#include <optional>
#include <string>

namespace store {

class VXCameraCarouselHost {
 public:
  virtual ~VXCameraCarouselHost() = default;
  virtual void changeTitle(const std::string& text) = 0;
  // Text: hides the cards and shows it; nothing: hides the description.
  virtual void showCardDescription(const std::optional<std::string>& text) = 0;
  virtual void showPackCards(long catalogueIndex) = 0;
  // A built-in pack: its document inside the bundle and its product id.
  virtual void showLocalPackCards(const std::string& documentPath, const std::string& productId) = 0;
};

}  // namespace store
