#pragma once
// The readers log every error they meet; under the fuzzer that is noise.

#include "platform/core/Log.h"

inline void silenceLog() {
  plat::Log::setSink([](const std::string&) {});
}
