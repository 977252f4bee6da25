// Reads arbitrary bytes as a stored archive and every dictionary in it as an
// event and as an error record. A record that reads back must archive and
// read back to the same record, and encode its report entry. (Values are
// compared by description, so a NaN parameter equals itself.)
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analytics/TallyArchive.h"
#include "analytics/TallyError.h"
#include "analytics/TallyEvent.h"
#include "platform/core/Log.h"

namespace {

template <typename Record>
void check(const plat::Value& v) {
  auto r = Record::fromArchive(v);
  if (!r) return;
  plat::Value again = (*r)->archive();
  auto back = Record::fromArchive(again);
  if (!back || (*back)->archive().description() != again.description()) abort();
}

void visit(const plat::Value& v, int depth) {
  if (depth > 8) return;
  if (v.isDictionary()) {
    check<analytics::TallyEvent>(v);
    check<analytics::TallyError>(v);
    for (const auto& [key, child] : v.asDictionary()) visit(child, depth + 1);
  } else if (v.isArray()) {
    for (const auto& child : v.asArray()) visit(child, depth + 1);
  }
}

void encodeEntries(const plat::Value& v) {
  if (!v.isDictionary()) return;
  if (auto e = analytics::TallyEvent::fromArchive(v)) (void)(*e)->dataRelativeToSessionStart(plat::Date{0});
  if (auto r = analytics::TallyError::fromArchive(v)) {
    analytics::Bytes out;
    (*r)->appendToData(out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    plat::Log::setSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  auto object = analytics::TallyArchive::unarchivedObject(std::string(reinterpret_cast<const char*>(data), size));
  if (!object) return 0;
  visit(*object, 0);
  encodeEntries(*object);
  return 0;
}
