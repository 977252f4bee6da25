/*
 * Each icon button is built once, tagged kTagBase plus its index, and found again by that tag. A
 * tap sends the button to selectNormalFilter for index 0, or to selectFilter for any other index.
 * Each select call updates the marking, records the index read back from the tag, and tells the
 * weakly held delegate. The plain filter is marked by swapping its own icon; any other chosen icon
 * gets one shared overlay image view moved over it. showAnimation plays a staggered rise-in over
 * up to five icons, starting from the first one at least partly visible.
 */
#include "camera/VXFliterScrollView.h"

#include <algorithm>

#include "camera/VXFliterScrollViewDelegate.h"
#include "kit/VXBundleImage.h"
#include "kit/VXPopupButton.h"
#include "platform/core/Assert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TimingFunction.h"

namespace camera {

namespace {
// Icon i sits at x = 10 + 75i, so icon 3 spans 235 to 300; the content width is kFilterCount × 75
// + 10.
constexpr double kIconSize = 65, kIconStep = 75, kIconLeft = 10;
constexpr const char* kNormalSelected = "camera_filter_normal_select.png";

void setIcon(kit::VXPopupButton& button, const char* name) {
  auto image = kit::VXBundleImage::named(name);
  button.setBackgroundImage(image, plat::kControlStateNormal);
  button.setBackgroundImage(image, plat::kControlStateHighlighted);
}
}  // namespace

const char* VXFliterScrollView::iconName(int index) {
  VX_ASSERT(index >= 0 && index < kFilterCount, "VXFliterScrollView::iconName: index out of range");
  return VXLook::at(index).icon;
}

VXFliterScrollView::VXFliterScrollView(const plat::Rect& frame, int index)
    : plat::ScrollView(frame), curFilterIndex_(std::clamp(index, 0, kFilterCount - 1)) {
  setBackgroundColor(plat::Color::clear());
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setBounces(true);
  setPagingEnabled(false);
  addFilterViews();
}

kit::VXPopupButton& VXFliterScrollView::button(int index) const {
  // viewWithTag is called on a non-const view, hence the cast. Every index from 0 to kFilterCount
  // − 1 has a tagged button once addFilterViews has run.
  auto* v = const_cast<VXFliterScrollView*>(this)->viewWithTag(kTagBase + index);
  VX_ASSERT(v, "VXFliterScrollView::button: no such icon");
  return static_cast<kit::VXPopupButton&>(*v);
}

void VXFliterScrollView::addFilterViews() {
  for (int i = 0; i < kFilterCount; ++i) {
    auto b = std::make_shared<kit::VXPopupButton>(plat::Rect(kIconLeft + kIconStep * i, 0, kIconSize, kIconSize));
    // Icon 0 shows its selected variant only when it is the current filter; the plain filter has
    // no overlay frame.
    setIcon(*b, i == 0 && curFilterIndex_ == 0 ? kNormalSelected : VXLook::at(i).icon);
    b->setTag(kTagBase + i);
    b->setBackgroundColor(plat::Color::clear());
    kit::VXPopupButton* raw = b.get();
    b->addTarget(this, [this, raw, i](plat::Control&) { i == 0 ? selectNormalFilter(*raw) : selectFilter(*raw); },
                 plat::kControlEventTouchUpInside);
    addSubview(b);
    // The overlay frame marks only filters above 0, matching the selected-icon swap used for
    // filter 0.
    if (i == curFilterIndex_ && i > 0) addSelectIcon(*b);
  }
  setContentSize({kFilterCount * kIconStep + kIconLeft, kIconSize});
  const plat::Rect current = button(curFilterIndex_).frame();
  // Scrolls so the current icon's right edge is in view. Example: bounds width 320 and current
  // index 5 give maxX 10 + 375 + 65 = 450, so the offset becomes 130.
  if (current.maxX() > contentOffset().x + bounds().width())
    setContentOffset({current.maxX() - bounds().width(), 0});
}

void VXFliterScrollView::notifyCamera() const {
  // Nothing is sent once the delegate has gone.
  if (auto delegate = delegate_.lock()) delegate->filterScrollViewChoseFilter(curFilterIndex_);
}

void VXFliterScrollView::selectNormalFilter(kit::VXPopupButton& b) {
  // Choosing the plain filter drops the overlay; addSelectIcon makes a new one on the next other
  // choice.
  if (selectedImageView_) selectedImageView_->removeFromSuperview();
  selectedImageView_.reset();
  setIcon(b, kNormalSelected);
  // The index comes from the tag, so it matches the button, not the order of calls.
  curFilterIndex_ = static_cast<int>(b.tag() - kTagBase);
  notifyCamera();
}

void VXFliterScrollView::selectFilter(kit::VXPopupButton& b) {
  // Leaving the plain filter restores its unselected icon; the overlay then moves to the new
  // button.
  if (curFilterIndex_ == 0) setIcon(button(0), VXLook::at(0).icon);
  addSelectIcon(b);
  curFilterIndex_ = static_cast<int>(b.tag() - kTagBase);
  notifyCamera();
}

void VXFliterScrollView::addSelectIcon(plat::View& b) {
  // Only one overlay view exists; later choices just move it.
  if (!selectedImageView_) {
    selectedImageView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("camera_filter_select.png"));
    selectedImageView_->setBackgroundColor(plat::Color::clear());
    selectedImageView_->setUserInteractionEnabled(false);
    addSubview(selectedImageView_);
  }
  selectedImageView_->setFrame(plat::Rect(b.frame().x(), b.frame().y(), kIconSize, kIconSize));
  // Keeps the overlay above the button it marks, since buttons were added as subviews before it.
  bringSubviewToFront(selectedImageView_.get());
}

void VXFliterScrollView::showAnimation() {
  int first = 0;
  for (; first < kFilterCount; ++first) {
    const double x = button(first).frame().x() - contentOffset().x;
    // Picks the first icon whose right edge is past the visible left edge.
    if (x >= 0 || x + button(first).frame().width() > 0) break;
  }
  if (first == kFilterCount) return;
  // The icons start one icon height below their place, so clipping is turned off for the rise to
  // show.
  setClipsToBounds(false);
  // At most five icons animate. Example: with 16 filters and first = 14, last = 15, so only two
  // icons animate.
  const int last = std::min(first + 4, kFilterCount - 1);
  for (int k = 0; k <= last - first; ++k) {
    showItemAnimation(button(first + k), k);
    // The overlay rises together with the icon it covers, with the same delay.
    if (first + k == curFilterIndex_ && selectedImageView_) showItemAnimation(*selectedImageView_, k);
  }
}

void VXFliterScrollView::showItemAnimation(plat::View& v, int k) {
  const plat::Point c = v.center();
  // Each icon waits 0.06 s longer than the one before. Example: k = 2 gives u 0.12, key times
  // 0.12, 0.648 and 1.0, and a duration of 0.47 s.
  const double h = v.bounds().height(), u = 0.06 * k;
  const std::vector<double> times{u, u + (1 - u) * 0.6, 1.0};
  const std::vector<plat::TimingFunction> curves(2, plat::TimingFunction::named("easeOut"));
  auto position = plat::KeyframeAnimation::make("position");
  // The icon starts one height below its place, overshoots 0.3 height above and then settles,
  // while its opacity fades from 0 to 1.
  position->setValues(plat::animationValues<plat::Point>({{c.x, c.y + h}, {c.x, c.y - 0.3 * h}, c}));
  auto alpha = plat::KeyframeAnimation::make("opacity");
  alpha->setValues(plat::animationValues<double>({0.0, 0.8, 1.0}));
  for (auto* a : {position.get(), alpha.get()}) {
    a->setKeyTimes(times);
    a->setTimingFunctions(curves);
    a->setDuration(u + 0.35);
    // Forwards fill keeps the final keyframe once the animation ends.
    a->setFillMode(plat::FillMode::Forwards);
  }
  v.layer().addAnimation(position, "View Position");
  v.layer().addAnimation(alpha, "Box Alpha");
}

}  // namespace camera
