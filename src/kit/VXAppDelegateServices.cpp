/*
 * Keeps the registered delegate in one file-level pointer, which setShared replaces and shared
 * returns.
 */
#include "kit/VXAppDelegateServices.h"

namespace kit {

namespace {
VXAppDelegateServices* gServices = nullptr;
}

VXAppDelegateServices* VXAppDelegateServices::shared() { return gServices; }

void VXAppDelegateServices::setShared(VXAppDelegateServices* services) { gServices = services; }

}  // namespace kit
