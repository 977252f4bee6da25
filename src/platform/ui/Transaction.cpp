/*
 * Keeps the disable-actions flag as a stack whose bottom entry starts false and is never popped.
 */
#include "platform/ui/Transaction.h"

#include <vector>

namespace plat {

namespace {
std::vector<bool>& stack() {
  static std::vector<bool> s{false};
  return s;
}
}  // namespace

// A nested transaction starts with the enclosing one's flag; an unmatched commit does nothing.
void Transaction::begin() { stack().push_back(stack().back()); }
void Transaction::commit() {
  if (stack().size() > 1) stack().pop_back();
}
void Transaction::setDisableActions(bool d) { stack().back() = d; }
bool Transaction::disableActions() { return stack().back(); }

}  // namespace plat
