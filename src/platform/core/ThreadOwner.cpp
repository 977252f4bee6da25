/*
 * Asks the main run loop whether the calling thread now drives it.
 */
#include "platform/core/ThreadOwner.h"

#include "platform/core/RunLoop.h"

namespace plat {

bool isMainLoopThread() { return RunLoop::main().isCurrentThread(); }

}  // namespace plat
