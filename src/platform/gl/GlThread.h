#pragma once
// Which thread owns the GL context. The pipeline's context queue installs a
// check when it is made; until a check is installed every thread counts as
// the GL thread (programs and tests that drive a context themselves).
namespace plat {

using GlThreadCheck = bool (*)();

// Installs `check` (null removes it). Process-wide.
void setGlThreadCheck(GlThreadCheck check);
// Whether the calling thread may make GL calls.
bool isGlThread();

}  // namespace plat
