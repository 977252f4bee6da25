#pragma once
// What the store catalogue and the store button ask of the home screen,
// which lives on the top floor and implements this beside its base screen
// class: the "new" mark of its store button, whether the store was entered
// for review, and the review entry itself. The catalogue finds it on the
// navigation stack. Main thread only.

namespace store {

class VXStoreHomeScreen {
 public:
  virtual ~VXStoreHomeScreen() = default;
  virtual void showStoreNewMark(bool show) = 0;
  // True while the store was entered through the review long press.
  virtual bool isReviewingApp() const = 0;
  // The store button's long press: loads the review catalogue.
  virtual void entryStoreReview() = 0;
};

// The store screen derives from this beside its base screen class, so the
// catalogue and the download dialog recognise it on the navigation stack.
class VXStoreScreenKind {
 public:
  virtual ~VXStoreScreenKind() = default;
};

}  // namespace store
