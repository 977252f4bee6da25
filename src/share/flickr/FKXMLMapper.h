#pragma once
// Maps an XML reply of the Flickr REST and upload interfaces into nested
// dictionaries: every element is a dictionary of its attributes, its
// children (name to dictionary, or to an array when the name repeats or the
// parent's name is its plural) and its character content under "_text".
// The mapping knows no Flickr element. Runs on the calling thread.
//
// Replies come from outside: the parser reads no entity, DTD or network
// resource, and a document deeper or larger than the limits is refused. A
// faulty structure is returned as an error, never thrown, so a reply can
// never end the program from inside a network callback.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "pose/xml/XmlSaxHandler.h"

namespace share::flickr {

inline constexpr const char* kFKXMLMapperErrorDomain = "FKXMLMapperException";
enum class FKXMLMapperError : long { ParseError = 1, FaultyStructure = 2, UnbalancedClosing = 3, TooLarge = 4, TooDeep = 5, TooManyElements = 6 };

struct FKXMLMapperLimits {
  size_t maxBytes = 8u << 20;
  size_t maxDepth = 128;
  // Bounds the memory a reply of tiny elements can take.
  size_t maxElements = 200000;
};

class FKXMLMapper final : public pose::xml::XmlSaxHandler {
 public:
  explicit FKXMLMapper(FKXMLMapperLimits limits = {});

  // The document's top element under its name, or why it was refused.
  static plat::Result<plat::Dictionary> dictionaryMappedFromXMLData(std::string_view bytes,
                                                                    FKXMLMapperLimits limits = {});

  // Parses the whole document; the result is then in `resultantDictionary`.
  plat::Result<void> runWithData(std::string_view bytes);
  const plat::Dictionary& resultantDictionary() const { return root_; }

  void startElement(const std::string& name, const std::string* nsURI, pose::xml::XmlAttributes& attributes) override;
  void endElement(const std::string& name) override;
  void characters(std::string_view text) override;
  void structuredError(const plat::Error& error, int level) override;

 private:
  void fail(FKXMLMapperError code, const std::string& reason);
  plat::Dictionary& current();
  void flushText();

  FKXMLMapperLimits limits_;
  plat::Dictionary root_;
  // The path of child keys (and array positions) from the root to the
  // element being read; the innermost last. Keys, not pointers: a sibling
  // turning a dictionary into an array moves the values.
  struct Step {
    std::string key;
    std::optional<size_t> index;
  };
  std::vector<Step> path_;
  // Character content of each open element (and the root) not yet stored.
  std::vector<std::string> text_;
  std::string currentElementName_;
  size_t elements_ = 0;
  std::optional<plat::Error> error_;
};

// The character content of an element ("_text"), or nothing.
std::optional<std::string> textContent(const plat::Dictionary& element);
std::optional<std::string> textContent(const plat::Value& element);

}  // namespace share::flickr
