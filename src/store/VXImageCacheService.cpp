#include "store/VXImageCacheService.h"

#include "store/VXURLCache.h"

namespace store {

void VXImageCacheService::makeShared() { (void)VXURLCache::sharedCache(); }

void VXImageCacheService::removeAll(bool disk) { VXURLCache::sharedCache().removeAll(disk); }

}  // namespace store
