#pragma once
// What the kit needs of the application delegate, which lives on the top
// floor: the background music switches and the navigation stack. The
// delegate registers itself at launch; tests register a double.
//
// Main thread only.

namespace plat {
class NavigationController;
}

namespace kit {

class VXAppDelegateServices {
 public:
  virtual ~VXAppDelegateServices() = default;

  virtual void playMusic() = 0;
  virtual void pauseMusic() = 0;
  // The window's navigation controller; null before the window exists.
  virtual plat::NavigationController* navigationController() const = 0;

  // The registered delegate, or null. The registrant outlives its use or
  // clears the registration.
  static VXAppDelegateServices* shared();
  static void setShared(VXAppDelegateServices* services);
};

}  // namespace kit
