#pragma once
// The screens the store talks to: the top screen and the screens of its
// navigation stack, bottom first. Main thread only.

#include <memory>
#include <vector>

namespace plat {
class ViewController;
}

namespace store {
class VXStoreViewController;
}

namespace store::detail {

// The top screen when it is a store screen, else null.
VXStoreViewController* topStoreScreen();
// The screens of the top screen's navigation stack, bottom first; none without one.
std::vector<std::shared_ptr<plat::ViewController>> screensInStack();

// The first screen of the stack that is a `T`, or null.
template <typename T>
T* firstScreenInStack() {
  for (const auto& screen : screensInStack())
    if (auto* found = dynamic_cast<T*>(screen.get())) return found;
  return nullptr;
}

}  // namespace store::detail
