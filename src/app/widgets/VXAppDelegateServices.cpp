/*
 * Holds one process-wide services pointer: `setShared` stores it and `shared` returns it, null
 * until set.
 */
#include "app/widgets/VXAppDelegateServices.h"

namespace app {

namespace {
VXAppDelegateServices* gServices = nullptr;
}

VXAppDelegateServices* VXAppDelegateServices::shared() { return gServices; }

void VXAppDelegateServices::setShared(VXAppDelegateServices* services) { gServices = services; }

}  // namespace app
