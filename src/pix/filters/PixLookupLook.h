#pragma once
// Base of the ready-made looks: a filter group whose lookup filters read
// lookup images from the bundle. Keeps the pictures and pushes them through
// again before a still capture, so the lookup input is present.
#include <memory>
#include <string>
#include <vector>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixLookupFilter;
class PixPicture;

class PixLookupLook : public PixFilterGroup {
 public:
  void prepareForImageCapture() override;

 protected:
  // The bundle image `name` as a picture; stops at `missingMessage` when the
  // image is absent.
  std::shared_ptr<PixPicture> loadLookupImage(const std::string& name, const std::string& missingMessage);
  // Feeds `picture` to `lookup` at input 1 and processes it once.
  static void attach(const std::shared_ptr<PixPicture>& picture, const std::shared_ptr<PixLookupFilter>& lookup);
  // Makes the group one lookup filter reading the bundle image `name`;
  // `className` names the look in the message for a missing image. Returns
  // the lookup image's picture.
  std::shared_ptr<PixPicture> useSingleLookup(const std::string& name, const std::string& className);

  std::vector<std::shared_ptr<PixPicture>> pictures_;
};

}  // namespace pix
