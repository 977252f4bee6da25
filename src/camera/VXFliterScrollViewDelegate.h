#pragma once
// What the filter strip tells the screen that shows it: the filter the user
// chose. The camera screen switches the live filter only while it is the
// top screen. Main thread.

namespace camera {

class VXFliterScrollViewDelegate {
 public:
  virtual ~VXFliterScrollViewDelegate() = default;
  // `index` is 0..15, the filter whose icon was tapped.
  virtual void filterScrollViewChoseFilter(int index) = 0;
};

}  // namespace camera
