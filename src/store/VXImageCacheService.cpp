/*
 * Forwards the shell's image-cache calls to the shared URL cache; makeShared just forces its
 * creation.
 */
#include "store/VXImageCacheService.h"

#include "store/catalog/VXURLCache.h"

namespace store {

void VXImageCacheService::makeShared() { (void)VXURLCache::sharedCache(); }

void VXImageCacheService::removeAll(bool disk) { VXURLCache::sharedCache().removeAll(disk); }

}  // namespace store
