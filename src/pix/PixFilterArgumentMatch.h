#pragma once
// Finds the first "type(arguments)" in a configuration's argument text, as the
// regular expression
//     (float|CGPoint|NSString)\((.*?)(?:,\s*(.*?))*\)
// finds it (first match anywhere in the text): the type, the text up to the
// first comma, and the text after the last comma (and the blanks after it),
// each ending at the first ")". The captured texts hold no line break; blanks
// after a comma may. Runs in time linear in the text, whatever it holds.
#include <optional>
#include <string>
#include <string_view>

namespace pix {

struct PixFilterArgumentMatch {
  std::string type;                   // "float", "CGPoint" or "NSString"
  std::string first;                  // group 2
  std::optional<std::string> second;  // group 3, absent without a comma

  static std::optional<PixFilterArgumentMatch> find(std::string_view text);
};

}  // namespace pix
