#pragma once
// What the application shell needs of the pack list: its creation at
// start-up, which reads the cards of the built-in and downloaded packs.

namespace pose {

class PackListService {
 public:
  virtual ~PackListService() = default;
  // Makes the process-wide pack list (its `sharedInstance`).
  virtual void makeShared() = 0;
};

// Stands in while no pack list is wired in.
class NullPackListService final : public PackListService {
 public:
  void makeShared() override {}
};

}  // namespace pose
