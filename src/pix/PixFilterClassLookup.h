#pragma once
// Finds a filter class by the name a configuration gives it. The pipeline
// knows no filter library; the library supplies the concrete lookup.
#include <string>

namespace pix {

class PixFilterClass;

class PixFilterClassLookup {
 public:
  virtual ~PixFilterClassLookup() = default;
  // The class of that name, or null. The class lives as long as the lookup.
  virtual const PixFilterClass* filterClassNamed(const std::string& name) const = 0;
};

}  // namespace pix
