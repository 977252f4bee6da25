// Filter configurations from arbitrary bytes. A first byte of 0 hands the
// rest as the argument text of a setter of each kind; any other input is read
// as a property-list file. Whatever is read must hold only arguments of the
// kind its method takes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "pix/PixFilterArgumentMatch.h"
#include "pix/PixFilterClass.h"
#include "pix/PixFilterClassLookup.h"
#include "pix/PixFilterConfiguration.h"
#include "platform/store/PropertyList.h"
#include "pose/QuietLog.h"

namespace {

using Kind = pix::PixFilterClass::ArgumentKind;

// Setter names, matched by index to the kinds listed in the FuzzLookup constructor; reordering
// either list breaks the pairing. The zero-byte branch also uses them as attribute keys.
const char* const kSetters[] = {"setFloat:", "setInteger:", "setUnsigned:", "setPoint:",
                                "setString:", "setNumbers:", "setPoints:"};

// Resolves only the name "Probe"; any other filter name yields null.
class FuzzLookup : public pix::PixFilterClassLookup {
 public:
  FuzzLookup() {
    const Kind kinds[] = {Kind::Float, Kind::Integer, Kind::Unsigned, Kind::Point,
                          Kind::String, Kind::Numbers, Kind::Points};
    // Pairs kSetters[i] with kinds[i]. The handlers do nothing, because only what the reader
    // accepts is checked.
    for (size_t i = 0; i < std::size(kinds); ++i)
      probe_.addMethod(kSetters[i], {kinds[i], [](pix::PixOutput&, const pix::PixFilterArgument&) {}});
    // A method of kind None, which `fits` passes only when no argument (monostate) is held.
    probe_.addMethod("reset", {Kind::None, [](pix::PixOutput&, const pix::PixFilterArgument&) {}});
  }
  const pix::PixFilterClass* filterClassNamed(const std::string& name) const override {
    return name == "Probe" ? &probe_ : nullptr;
  }

 private:
  // The factory returns an empty pointer, so no output object is built.
  pix::PixFilterClass probe_{"Probe", [] { return std::shared_ptr<pix::PixOutput>(); }};
};

bool fits(Kind kind, const pix::PixFilterArgument& argument) {
  switch (kind) {
    case Kind::None: return std::holds_alternative<std::monostate>(argument);
    case Kind::Float: return std::holds_alternative<float>(argument);
    case Kind::Integer:
    case Kind::Unsigned: {
      const float* v = std::get_if<float>(&argument);
      return v && *v == static_cast<float>(static_cast<long long>(*v)) && (kind == Kind::Integer || *v >= 0);
    }
    case Kind::Point: return std::holds_alternative<pix::PixPoint>(argument);
    case Kind::String: return std::holds_alternative<std::string>(argument);
    case Kind::Numbers: return std::holds_alternative<std::vector<float>>(argument);
    case Kind::Points: return std::holds_alternative<std::vector<pix::PixPoint>>(argument);
  }
  return false;
}

void check(const plat::Value& configuration, const FuzzLookup& lookup) {
  auto read = pix::PixFilterConfiguration::read(configuration, lookup);
  // A configuration the reader rejects is not an error; only accepted ones are checked.
  if (!read) return;
  for (const auto& entry : read->entries())
    for (const auto& call : entry.calls)
      if (!fits(call.method->kind, call.argument)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (silenceLog(), true);
  (void)quiet;
  // Built once and shared by every input.
  static const FuzzLookup lookup;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // A leading zero byte selects setter-argument mode; the remaining bytes are the argument text.
  if (!bytes.empty() && bytes[0] == '\0') {
    const std::string text = bytes.substr(1);
    if (auto match = pix::PixFilterArgumentMatch::find(text)) {
      // Any match found must be one of three types, and its first field must stay on one line.
      if (match->type != "float" && match->type != "CGPoint" && match->type != "NSString") abort();
      if (match->first.find('\n') != std::string::npos) abort();
    }
    plat::Dictionary attributes;
    // Every setter first gets the text as a string. The next two lines replace the list setters'
    // values with a two-item and a one-item array.
    for (const char* setter : kSetters) attributes[setter] = text;
    attributes["setNumbers:"] = plat::Array{text, text};
    attributes["setPoints:"] = plat::Array{text};
    // Each attribute goes into its own one-filter configuration naming Probe, so every setter is
    // read alone.
    for (const auto& [name, value] : attributes)
      check(plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{
                                            {"FilterName", "Probe"},
                                            {"Attributes", plat::Dictionary{{name, value}}}}}}},
            lookup);
    return 0;
  }
  // Any other input, including its first byte, is read as a property list.
  if (auto configuration = plat::readPropertyList(bytes)) check(*configuration, lookup);
  return 0;
}
