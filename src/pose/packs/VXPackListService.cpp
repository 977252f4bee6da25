#include "pose/packs/VXPackListService.h"

#include "pose/packs/VXMyPackObject.h"

void VXPackListService::makeShared() { (void)VXMyPackObject::sharedInstance(); }
