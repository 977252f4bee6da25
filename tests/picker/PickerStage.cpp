/*
 * Builds a test stage for the pose picker by swapping process-wide singletons (main bundle, shared
 * store, store screens, pose catalogue, app delegate services) for test ones, saving each previous
 * value. The destructor restores them in reverse order and clears the pose catalogue. A window
 * shows a navigation stack rooted at a RecordingCamera. Helpers then add catalogue entries, mark
 * downloads, push pickers, tap and take screenshots, each advancing the main run loop so the UI
 * settles.
 */
#include "PickerStage.h"

#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Screen.h"
#include "platform/store/UserDefaults.h"
#include "store/VXStoreCatalogueScreens.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXStoreObject.h"

namespace pickertest {

PickerStage::PickerStage() {
  // The built bundle has the shell's artwork (back button, message box)
  // beside a copy of resources/; without it the source bundle serves.
  std::string built = std::string(VX_BINARY_DIR) + "/resources";
  if (plat::fileExists(built + "/Info.plist")) previousBundle_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(built));
  else previousBundle_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(plat::Bundle::findResources()));
  catalogue = store::VXStoreInstance::create("http://127.0.0.1:9", "en");
  previousStore_ = store::VXStoreInstance::setShared(catalogue);
  previousScreens_ = store::VXStoreInstance::setScreens(std::make_shared<store::VXStoreCatalogueScreens>());
  pose::StoreCatalogue::setShared(catalogue);
  // The camera's last pack, as the camera leaves it: the picker opens on it.
  auto& defaults = plat::UserDefaults::standard();
  // Only fills in the default when absent, so a value a test set beforehand is kept.
  if (!defaults.stringForKey("cameraProductId"))
    defaults.setObject(plat::Value("org.vexlo.pack.everyday"), "cameraProductId");
  // Saved before the stage registers itself, so the destructor can put it back.
  previousServices_ = kit::VXAppDelegateServices::shared();
  kit::VXAppDelegateServices::setShared(this);
  window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
  camera = std::make_shared<RecordingCamera>();
  nav = std::make_shared<plat::NavigationController>(camera);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  plat::RunLoop::main().advance(0.1);
}

PickerStage::~PickerStage() {
  // Screens leave the stack while the window still stands: a picker removes
  // its pose view from its superview when it goes.
  nav->setViewControllers({camera}, false);
  // Lets the pop settle while this stage is still the registered delegate and the window exists.
  plat::RunLoop::main().advance(0.1);
  kit::VXAppDelegateServices::setShared(previousServices_);
  pose::StoreCatalogue::setShared(nullptr);
  store::VXStoreInstance::setScreens(previousScreens_);
  store::VXStoreInstance::setShared(previousStore_);
  plat::Bundle::setMain(previousBundle_);
}

long PickerStage::addCatalogueEntry(const std::string& productId, const std::string& pack, const std::string& name) {
  auto entry = std::make_shared<store::VXStoreObject>();
  entry->setProductId(productId);
  entry->setPack(pack);
  entry->setName(name);
  entry->setVerson(std::string("1.0"));
  // The list is a copy: the appended entry takes effect only through setStoreListArrays, and its
  // index is the last slot (0 for the first entry in an empty catalogue).
  auto list = catalogue->storeList();
  list.push_back(entry);
  catalogue->setStoreListArrays(list);
  return static_cast<long>(list.size() - 1);
}

void PickerStage::recordDownload(const std::string& productId) {
  auto entry = catalogue->getStoreObjectByProductId(productId);
  // An unknown product id records nothing.
  if (entry) store::VXDownloadRecords::add(*entry);
}

std::shared_ptr<VXSelectPoseViewController> PickerStage::pushPicker() {
  auto picker = std::make_shared<VXSelectPoseViewController>();
  nav->pushViewController(picker, false);
  plat::RunLoop::main().advance(0.1);
  return picker;
}

void PickerStage::tap(plat::Point p) {
  // Began and Ended go out with loop runs between and after, so each phase is handled as its own
  // event.
  window->sendTouches({{0, p, plat::TouchPhase::Began}});
  plat::RunLoop::main().advance(0.05);
  window->sendTouches({{0, p, plat::TouchPhase::Ended}});
  plat::RunLoop::main().advance(0.02);
}

void PickerStage::screenshot(const std::string& path) {
  plat::Compositor compositor;
  (void)compositor.renderView(*window)->savePNG(path);
}

}  // namespace pickertest
