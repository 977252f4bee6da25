#pragma once
// What the home screen and the camera's pack picker need of the store
// subsystem's screens: a new store screen (`VXStoreViewController`).

#include <memory>

namespace plat {
class ViewController;
}

namespace store {

class StoreScreenService {
 public:
  virtual ~StoreScreenService() = default;
  // A new store screen; null while none is wired in.
  virtual std::shared_ptr<plat::ViewController> makeStoreScreen() = 0;

  // The service the shell installed at launch, for screens below the shell
  // that open the store (the camera's pack picker); a null service until then.
  static StoreScreenService& shared();
  static void setShared(std::shared_ptr<StoreScreenService> service);
};

// Stands in while the store screen is not wired in.
class NullStoreScreenService final : public StoreScreenService {
 public:
  std::shared_ptr<plat::ViewController> makeStoreScreen() override { return nullptr; }
};

}  // namespace store
