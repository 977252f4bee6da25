/*
 * Maps an XML reply into nested dictionaries, acting as a push parser's delegate. Each element
 * becomes a dictionary of its attributes, placed in its parent under its name, and its text is
 * stored under "_text" when it closes. A path of (name, optional array index) steps from the root
 * finds the open element, and a parallel stack holds each open element's pending text. A repeated
 * name turns into an array, and a child named after its plural-named predecessor starts as one.
 * Size, depth and element limits, and name clashes, set a single error that stops later callbacks
 * and empties the result.
 */
#include "share/flickr/FKXMLMapper.h"

#include "pose/xml/XmlPushParser.h"

namespace share::flickr {

namespace {

constexpr const char* kTextKey = "_text";
constexpr size_t kFeedChunk = 64 * 1024;

}  // namespace

FKXMLMapper::FKXMLMapper(FKXMLMapperLimits limits) : limits_(limits) {}

// Uses a new mapper for each call and moves its root out, or returns the mapper's error through
// `VX_TRY`.
plat::Result<plat::Dictionary> FKXMLMapper::dictionaryMappedFromXMLData(std::string_view bytes,
                                                                        FKXMLMapperLimits limits) {
  FKXMLMapper mapper(limits);
  VX_TRY(mapper.runWithData(bytes));
  return std::move(mapper.root_);
}

// Resets all state, leaving one text slot for the outermost level. The byte limit is checked
// before any parsing. Feeding stops as soon as the parser rejects input or a callback records an
// error; for example, a 150 KiB reply is fed as 64, 64 and 22 KiB. An error the mapper recorded is
// kept in preference to the parser's own message.
plat::Result<void> FKXMLMapper::runWithData(std::string_view bytes) {
  root_.clear();
  path_.clear();
  text_.assign(1, std::string());
  currentElementName_.clear();
  elements_ = 0;
  error_.reset();
  if (bytes.size() > limits_.maxBytes) {
    fail(FKXMLMapperError::TooLarge, "XML reply too large");
    return *error_;
  }
  pose::xml::XmlPushParser parser(*this, pose::xml::XmlPushParser::Characters | pose::xml::XmlPushParser::IgnorableWhitespace,
                                  pose::xml::XmlPushParser::Names::AsWritten);
  bool accepted = parser.valid();
  // Fed in chunks so a structural failure stops the parse early.
  for (size_t at = 0; accepted && !error_ && at < bytes.size(); at += kFeedChunk)
    accepted = parser.feed(bytes.substr(at, kFeedChunk));
  if (accepted && !error_) accepted = parser.finish();
  if (accepted && !error_) flushText();
  if (!error_ && !accepted) {
    auto last = parser.lastError();
    fail(FKXMLMapperError::ParseError, last ? last->message : "malformed XML");
  }
  // The root is cleared so a partly built map is never returned with an error.
  if (error_) {
    root_.clear();
    return *error_;
  }
  return {};
}

// Only the first error is kept, so later failures in the same run do not replace its reason.
void FKXMLMapper::fail(FKXMLMapperError code, const std::string& reason) {
  if (error_) return;
  error_ = plat::Error(kFKXMLMapperErrorDomain, static_cast<long>(code), {{plat::kLocalizedFailureReasonKey, reason}});
}

// Walks the path from the root on each call; an index step enters the array held under that name.
// For example, [rsp, photos, (photo, 1)] reaches root["rsp"]["photos"]["photo"][1].
plat::Dictionary& FKXMLMapper::current() {
  plat::Dictionary* d = &root_;
  for (const Step& step : path_) {
    plat::Value* v = &(*d)[step.key];
    if (step.index) v = &v->array()[*step.index];
    d = &v->dictionary();
  }
  return *d;
}

// Depth is checked before the element is counted. Attribute values are copied as strings into the
// new element's dictionary.
void FKXMLMapper::startElement(const std::string& name, const std::string*, pose::xml::XmlAttributes& attributes) {
  if (error_) return;
  if (path_.size() >= limits_.maxDepth) return fail(FKXMLMapperError::TooDeep, "XML reply nested too deep");
  if (++elements_ > limits_.maxElements) return fail(FKXMLMapperError::TooManyElements, "XML reply has too many elements");
  plat::Dictionary element;
  for (auto& [key, value] : attributes) element[key] = plat::Value(value);
  plat::Dictionary& parent = current();
  // A child named "_text" while the parent already has pending text would clash with that text's
  // key once the parent closes.
  if (name == kTextKey && !text_.back().empty())
    return fail(FKXMLMapperError::FaultyStructure, "Faulty XML structure");
  Step step{name, std::nullopt};
  auto found = parent.find(name);
  if (found != parent.end()) {
    plat::Value& existing = found->second;
    // A third or later sibling with the same name is appended, and its index becomes the last
    // position in the array.
    if (existing.isArray()) {
      existing.array().push_back(plat::Value(std::move(element)));
      step.index = existing.asArray().size() - 1;
    } else if (existing.isDictionary()) {
      plat::Array pair;
      pair.push_back(std::move(existing));
      pair.push_back(plat::Value(std::move(element)));
      existing = plat::Value(std::move(pair));
      step.index = 1;
    } else {
      // An attribute or the text of the parent has that name.
      return fail(FKXMLMapperError::FaultyStructure, "Faulty XML structure");
    }
  } else if (name.size() < currentElementName_.size() && currentElementName_.starts_with(name) &&
             currentElementName_.ends_with("s")) {
    // The first child of a plural-named element ("photos" → "photo") is a list even alone.
    plat::Array one;
    one.push_back(plat::Value(std::move(element)));
    parent.emplace(name, plat::Value(std::move(one)));
    // Index 0 makes later lookups of this element step into the new list.
    step.index = 0;
  } else {
    parent.emplace(name, plat::Value(std::move(element)));
  }
  // The element's step and a fresh text slot are pushed together, so both stacks stay the same
  // height. `currentElementName_` holds the name of the element opened last and is not restored
  // when an element closes.
  path_.push_back(std::move(step));
  text_.emplace_back();
  currentElementName_ = name;
}

// An element with no text gets no "_text" key. The pending text is stored only if no child has
// already taken that key.
void FKXMLMapper::flushText() {
  std::string& pending = text_.back();
  if (pending.empty()) return;
  plat::Value& value = current()[kTextKey];
  if (!value.isNull()) {
    // A child element named "_text" took the key first.
    return fail(FKXMLMapperError::FaultyStructure, "Faulty XML structure");
  }
  value = plat::Value(std::move(pending));
  pending.clear();
}

// Text is flushed before popping so it lands in the element being closed, not in its parent.
void FKXMLMapper::endElement(const std::string&) {
  if (error_) return;
  if (path_.empty()) return fail(FKXMLMapperError::UnbalancedClosing, "Unbalanced XML element tag closing");
  flushText();
  path_.pop_back();
  text_.pop_back();
}

// Appended to the innermost open element's slot, which `flushText` stores when that element
// closes.
void FKXMLMapper::characters(std::string_view text) {
  if (error_) return;
  // Gathered until the element ends: text broken by references arrives in
  // many pieces, and appending to the stored value would copy it each time.
  text_.back().append(text);
}

void FKXMLMapper::structuredError(const plat::Error&, int) {
  // The failed feed reports the error; replies from outside are not logged.
}

// Returns nothing when the element has no "_text" key or holds something other than a string
// there.
std::optional<std::string> textContent(const plat::Dictionary& element) {
  auto found = element.find(kTextKey);
  if (found == element.end() || !found->second.isString()) return std::nullopt;
  return found->second.asString();
}

// A value that is not a dictionary, such as an array of repeated elements, has no text.
std::optional<std::string> textContent(const plat::Value& element) {
  if (!element.isDictionary()) return std::nullopt;
  return textContent(element.asDictionary());
}

}  // namespace share::flickr
