#include <gtest/gtest.h>

#include <set>
#include <string>

#include "camera/VXFliterScrollView.h"
#include "camera/VXLook.h"
#include "platform/store/AtomicFile.h"

namespace look_test {

using camera::VXLook;

// The one table of looks: the chooser shows each look's own icon, every
// icon and picture it names is in the built bundle, and no two looks share
// an icon or a name.
TEST(VXLook, TheChooserAndThePreviewReadOneTableWhosePicturesAreInTheBundle) {
  const std::string bundle = std::string(VX_BINARY_DIR) + "/resources/";
  std::set<std::string> icons, names;
  for (int type = 0; type < VXLook::kCount; ++type) {
    const VXLook& look = VXLook::at(type);
    SCOPED_TRACE(look.name);
    EXPECT_STREQ(camera::VXFliterScrollView::iconName(type), look.icon);
    EXPECT_EQ(std::string(look.icon), std::string("camera_filter_") + look.name + ".png");
    EXPECT_TRUE(plat::fileExists(bundle + look.icon));
    EXPECT_TRUE(!look.image || plat::fileExists(bundle + look.image)) << (look.image ? look.image : "");
    EXPECT_EQ(look.image != nullptr, look.kind == VXLook::Kind::Lookup || look.kind == VXLook::Kind::Ink ||
                                         look.kind == VXLook::Kind::Fresh)
        << "a look's filter takes a picture exactly when its kind has a second input";
    icons.insert(look.icon);
    names.insert(look.name);
  }
  EXPECT_EQ(icons.size(), size_t(VXLook::kCount));
  EXPECT_EQ(names.size(), size_t(VXLook::kCount));
}

}  // namespace look_test
