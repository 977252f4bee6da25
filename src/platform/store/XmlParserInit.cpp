/*
 * Runs libxml2's global parser setup once per process, whichever thread calls first.
 */
#include "platform/store/XmlParserInit.h"

#include <libxml/parser.h>

#include <mutex>

namespace plat {

void ensureXmlParserReady() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace plat
