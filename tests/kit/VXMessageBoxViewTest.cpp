/*
 * Checks the frames the message box sets when showMessageBox runs: title, message, close button,
 * background and buttons, and how the panel grows when the message needs more height than its
 * room. Each box has its text set first, and its frames are read only after showMessageBox.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"
#include "kit/VXBorderButton.h"
#include "kit/VXMessageBoxView.h"
#include "kit/VXZoomButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

class MessageBoxTest : public vxtest::KitTest {};

TEST_F(MessageBoxTest, LayoutRoomAndOverflow) {
  kit::VXMessageBoxView box;
  box.setMessage("Short");
  box.showMessageBox();
  // No close button, no title, no buttons: message at 42, 116 points of room.
  EXPECT_EQ(box.messageLabel()->frame(), plat::Rect(15, 42, 280, 116));
  EXPECT_EQ(box.frame(), plat::Rect(0, 0, 320, 180));

  kit::VXMessageBoxView titled;
  titled.setTitle("Title");
  titled.addCloseButton();
  titled.setButtonTtitle1("OK");
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += "many words that wrap ";
  titled.setMessage(longText);
  titled.showMessageBox();
  const plat::Rect title = titled.titleLable()->frame();
  EXPECT_EQ(title, plat::Rect(15, 18 + 32, 250, 36));
  const plat::Rect message = titled.messageLabel()->frame();
  EXPECT_EQ(message.y(), 18 + 32 + 36);
  // The message gets 56 points less the 36 the title takes, so 20 here; without a title it has
  // 116.
  const double room = 56 - 36;
  ASSERT_GT(message.height(), room);
  // Only the overflow grows the panel: a message 80 tall overflows by 60, giving 18 + 180 + 60 =
  // 258.
  EXPECT_DOUBLE_EQ(titled.frame().height(), 18 + 180 + (message.height() - room));
  EXPECT_EQ(titled.bgImageView()->frame(), plat::Rect(0, 18, 320, titled.frame().height() - 18));
  EXPECT_EQ(titled.closeBt()->frame(), plat::Rect(255, 0, 65, 65));
  // The first button sits 82 above the floored panel height, so a height of 258.4 puts it at y
  // 176.
  EXPECT_EQ(titled.bt1()->frame().y(), std::floor(titled.frame().height()) - 82);
}

TEST_F(MessageBoxTest, ButtonWidths) {
  kit::VXMessageBoxView narrow;
  narrow.setButtonTtitle1("OK");
  narrow.setButtonTtitle2("No");
  narrow.showMessageBox();
  EXPECT_EQ(narrow.bt1()->frame().width(), 130);
  EXPECT_EQ(narrow.bt2()->frame().width(), 130);
  EXPECT_DOUBLE_EQ(narrow.bt1()->frame().x(), 20);
  // Two 130-wide buttons fill the 320 width with 20 on each side and between them: 20 + 130 + 20 +
  // 130 + 20.
  EXPECT_DOUBLE_EQ(narrow.bt2()->frame().x(), 130 + 40);

  kit::VXMessageBoxView wide;
  wide.setButtonTtitle1("A very long button title");
  wide.setButtonTtitle2("No");
  wide.showMessageBox();
  EXPECT_EQ(wide.bt1()->frame().width(), 160);

  kit::VXMessageBoxView lone;
  lone.setButtonTtitle1("Rate it now, please");
  lone.showMessageBox();
  const double w = lone.bt1()->frame().width();
  EXPECT_GT(w, 130);
  // A lone button grows past 130 to fit its title and is centred: a width of 180 gives x 70.
  EXPECT_NEAR(lone.bt1()->frame().x(), (320 - w) / 2, 1e-9);
}

}  // namespace
