#pragma once
// The camera's sixteen looks, in the order the filter types number them
// (the number is what the settings store and analytics report): how each
// look's colour filter is built, the picture that feeds the filter's second
// input, the chooser's icon and the look's name. The preview's chain and the
// chooser's icons both read this one table, so a look can never show one
// filter under another's icon. Constant data, any thread.
#include <cstdint>

namespace camera {

struct VXLook {
  enum class Kind : uint8_t { Normal, Lookup, Poster, Ink, Sepia, Fresh, BlueInk };
  static constexpr int kCount = 16;

  Kind kind;
  const char* image;  // the filter's second input; null for a filter without one
  const char* icon;   // the chooser's icon
  const char* name;

  // The look of filter type `type` (0..15).
  static const VXLook& at(int type);
};

}  // namespace camera
