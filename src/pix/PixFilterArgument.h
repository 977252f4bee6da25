#pragma once
// What a filter configuration hands to one of a filter's methods: nothing, a
// number, a point, a string, or a list of numbers or of points.
#include <string>
#include <variant>
#include <vector>

#include "pix/PixTypes.h"

namespace pix {

using PixFilterArgument =
    std::variant<std::monostate, float, PixPoint, std::string, std::vector<float>, std::vector<PixPoint>>;

}  // namespace pix
