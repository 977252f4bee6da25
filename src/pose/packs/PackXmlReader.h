#pragma once
// The event-driven XML reader under the pack documents: the pose readers'
// push parser with namespaces off (names are reported as written), no entity
// substitution, no DTD loading and no network. It reads bytes only; callers
// load the file.
//
// A parse has exactly one outcome, the return value: success, or an error
// whose description is the parser's. Events stop at the first fatal
// error, so the events seen before it stand.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace pose {

class PackXmlReader {
 public:
  // Documents larger than this are refused unread.
  static constexpr size_t kMaxDocumentBytes = 8u << 20;

  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void startDocument() {}
    // Attribute values are strings.
    virtual void startElement(const std::string& name, const plat::Dictionary& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    // One piece of character data; text broken by an entity or character
    // reference arrives in several pieces.
    virtual void foundCharacters(const std::string& text) = 0;
  };

  static plat::Result<void> parse(std::string_view bytes, Handler& handler);
};

}  // namespace pose
