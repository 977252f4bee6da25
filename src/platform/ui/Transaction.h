#pragma once
// Groups layer changes, as the phone's layer transactions do. Layers here
// have no implicit animations (only explicit and view-block animations move
// them), so "disable actions" is kept only for callers that set it.

namespace plat {

class Transaction {
 public:
  static void begin();
  static void commit();
  static void setDisableActions(bool disable);
  static bool disableActions();
};

}  // namespace plat
