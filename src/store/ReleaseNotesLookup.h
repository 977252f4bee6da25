#pragma once
// The store lookup of the application's current store version and release
// notes, run by the new-version check on a one-operation queue. When it has
// run, `error()` holds the failure (if any), `version()` the store's version
// string (may be empty) and `releaseNotesText()` the notes.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Operation.h"

namespace store {

class ReleaseNotesLookup : public plat::Operation {
 public:
  virtual std::optional<plat::Error> error() const = 0;
  virtual std::string version() const = 0;
  virtual std::string releaseNotesText() const = 0;
};

// Makes the lookup for an application's store identifier; returns null while
// no lookup is wired in, which the check treats as a failed lookup.
using ReleaseNotesLookupFactory = std::function<std::shared_ptr<ReleaseNotesLookup>(const std::string& appId)>;

}  // namespace store
