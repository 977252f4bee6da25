#pragma once
// The filter classes a filter configuration may name: every filter of the
// library and the pipeline's colour filters, each with its fixed list of
// setters. To offer a new filter, add its entry to the table in the .cpp.
#include <map>
#include <string>
#include <vector>

#include "pix/PixFilterClass.h"
#include "pix/PixFilterClassLookup.h"

namespace pix {

class PixFilterRegistry : public PixFilterClassLookup {
 public:
  // Made once, never changed afterwards.
  static const PixFilterRegistry& shared();

  const PixFilterClass* filterClassNamed(const std::string& name) const override;
  std::vector<std::string> classNames() const;

 private:
  PixFilterRegistry();

  std::map<std::string, PixFilterClass> classes_;
};

}  // namespace pix
