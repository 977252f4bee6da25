#pragma once
// A filter configuration read and checked in full before any filter is made:
//
//   { "Filters": [ { "FilterName": <class name>,
//                    "Attributes": { <method name>: <argument>, ... } }, ... ] }
//
// A method name ending in ":" is a setter whose argument is "type(arguments)"
// text (type float, CGPoint or NSString) or an array of such texts; any other
// name is a method called with no argument (its value is ignored). Classes and
// methods come from a lookup; an unknown class or method, an argument that is
// not of the method's type, or anything out of shape is an error, and then no
// filter is made at all.
#include <memory>
#include <vector>

#include "pix/PixFilterArgument.h"
#include "pix/PixFilterClass.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace pix {

class PixFilterClassLookup;

inline constexpr const char* kPixFilterConfigurationErrorDomain = "PixFilterConfigurationErrorDomain";

class PixFilterConfiguration {
 public:
  struct Call {
    const PixFilterClass::Method* method;
    PixFilterArgument argument;
  };
  struct Entry {
    const PixFilterClass* filterClass;
    std::vector<Call> calls;  // in the order of the method names
  };

  // The classes and methods found stay owned by `lookup`, which must outlive
  // the configuration.
  static plat::Result<PixFilterConfiguration> read(const plat::Value& configuration,
                                                   const PixFilterClassLookup& lookup);

  const std::vector<Entry>& entries() const { return entries_; }
  // Makes each filter and makes its calls, in order.
  std::vector<std::shared_ptr<PixOutput>> makeFilters() const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace pix
