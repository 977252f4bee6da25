#pragma once
// Leak-checker suppressions for the system libraries under text and the
// window (their process-wide caches are never freed by design). Code that
// uses those libraries calls `linkSanitizerSuppressions()` so the list is
// linked into every program that needs it.

namespace plat {

void linkSanitizerSuppressions();

}  // namespace plat
