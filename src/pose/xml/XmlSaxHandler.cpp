/*
 * Default handling of libxml2 diagnostics: logs errors and warnings, each by its level.
 */
#include "pose/xml/XmlSaxHandler.h"

#include <libxml/xmlerror.h>

#include "platform/core/Log.h"

namespace pose::xml {

void XmlSaxHandler::structuredError(const plat::Error& error, int level) {
  // Errors and fatal errors share one message, and any level other than these three is not logged.
  if (level == XML_ERR_ERROR || level == XML_ERR_FATAL)
    plat::logf("Error: parser reports: %@", error.description());
  else if (level == XML_ERR_WARNING)
    plat::logf("Warning: parser reports: %@", error.description());
}

}  // namespace pose::xml
