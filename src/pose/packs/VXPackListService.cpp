/*
 * Forces VXMyPackObject's shared instance into existence and discards the returned reference.
 */
#include "pose/packs/VXPackListService.h"

#include "pose/packs/VXMyPackObject.h"

namespace pose {

void VXPackListService::makeShared() { (void)VXMyPackObject::sharedInstance(); }

}  // namespace pose
