/*
 * Holds one filter class's name, its factory and a table of methods keyed by name; addMethod
 * checks each method as it is added, and the lookups only read that table.
 */
#include "pix/PixFilterClass.h"

namespace pix {

PixFilterClass::PixFilterClass(std::string name, Factory factory)
    : name_(std::move(name)), factory_(std::move(factory)) {}

PixFilterClass& PixFilterClass::addMethod(const std::string& name, Method method) {
  // A name ending in ":" takes exactly one argument; any other takes none.
  const bool isSetter = !name.empty() && name.back() == ':';
  VX_ASSERT(!name.empty() && isSetter == (method.kind != ArgumentKind::None),
            "PixFilterClass: a setter's name ends in ':' and a plain method's does not");
  VX_ASSERT(method.call != nullptr, "PixFilterClass: a method needs a call");
  // Adding a second method under a name already present replaces the first.
  methods_[name] = std::move(method);
  return *this;
}

const PixFilterClass::Method* PixFilterClass::methodNamed(const std::string& name) const {
  auto it = methods_.find(name);
  // The pointer leads into a std::map node, which stays where it is while the class lives and no
  // entry is erased.
  return it == methods_.end() ? nullptr : &it->second;
}

std::vector<std::string> PixFilterClass::methodNames() const {
  std::vector<std::string> names;
  names.reserve(methods_.size());
  // The names come out in the map's sorted order, not in the order they were added.
  for (const auto& entry : methods_) names.push_back(entry.first);
  return names;
}

}  // namespace pix
