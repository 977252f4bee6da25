/*
 * Loads SVG documents and holds the document-wide tables that elements consult. Each factory makes
 * an empty document and fills it through SVGParser with the general extensions, or, for
 * documentWithFrame, only sets its size. File loads record the file's folder as baseFolder_ before
 * parsing; byte loads take the folder from the caller. Class styles, gradients and group tables
 * are stored through setters and read back by key, giving null or empty when a key is absent.
 * applyAggregator walks children recursively, skipping any element that is not layered along with
 * everything below it.
 */
#include "pose/svg/SVGDocument.h"

#include "platform/core/Log.h"
#include "platform/store/Bundle.h"
#include "pose/svg/SVGDefsElement.h"
#include "pose/svg/SVGDescriptionElement.h"
#include "pose/svg/SVGGradientElement.h"
#include "pose/svg/SVGGroupElement.h"
#include "pose/svg/SVGNumbers.h"
#include "pose/svg/SVGParser.h"
#include "pose/svg/SVGTitleElement.h"

namespace pose::svg {

namespace {

std::string folderOf(const std::string& path) {
  // "a/b/c.svg" gives "a/b"; a bare "c.svg" gives ".".
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

SVGDocument::SVGDocument() : SVGElement(this, "svg") {}

std::shared_ptr<SVGDocument> SVGDocument::documentNamed(const std::string& name) {
  std::string base = name, ext;
  // The extension is split off only when the last dot follows every slash: "a.b/c" stays the base
  // and gets "svg".
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && name.find('/', dot) == std::string::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  if (ext.empty()) ext = "svg";
  std::string path = plat::Bundle::main().pathForResource(base, ext);
  if (path.empty()) {
    plat::logf("[%@] MISSING FILE, COULD NOT CREATE DOCUMENT: filename = %@, extension = %@",
               std::string("SVGDocument"), base, ext);
    return nullptr;
  }
  return documentWithContentsOfFile(path);
}

std::shared_ptr<SVGDocument> SVGDocument::documentWithContentsOfFile(const std::string& path) {
  auto doc = std::make_shared<SVGDocument>();
  // readFileAtPath also sets baseFolder_ from the path.
  if (!doc->readFileAtPath(path).ok()) {
    plat::logf(
        "[%@] MISSING OR CORRUPT FILE, OR FILE USES FEATURES THAT SVGReader DOES NOT YET SUPPORT, COULD NOT CREATE "
        "DOCUMENT: path = %@, error = %@",
        std::string("SVGDocument"), path, std::string("(null)"));
    return nullptr;
  }
  return doc;
}

std::shared_ptr<SVGDocument> SVGDocument::documentWithFrame(const plat::Rect& frame) {
  auto doc = std::make_shared<SVGDocument>();
  // Only the size is set; viewBox, version and the tables keep their defaults.
  doc->width_ = static_cast<float>(frame.width());
  doc->height_ = static_cast<float>(frame.height());
  return doc;
}

std::shared_ptr<SVGDocument> SVGDocument::documentWithData(std::string_view bytes, const std::string& baseFolder) {
  auto doc = std::make_shared<SVGDocument>();
  // Set before parseBytes, so the folder is in place for the whole parse.
  doc->baseFolder_ = baseFolder;
  if (!doc->parseBytes(bytes)) return nullptr;
  return doc;
}

bool SVGDocument::parseFileAtPath(const std::string& path, plat::Error* error) {
  auto read = readFileAtPath(path);
  // Errors in the SVG parser's own domain are not copied out, only those of other domains; the
  // return value reports failure either way.
  if (error && !read.ok() && read.error().domain() != kSVGParserErrorDomain) *error = read.error();
  return read.ok();
}

plat::Result<void> SVGDocument::readFileAtPath(const std::string& path) {
  // Replaces any baseFolder_ set earlier.
  baseFolder_ = folderOf(path);
  SVGParser parser(path, this);
  parser.setParserExtensions(SVGParser::generalExtensions());
  auto read = parser.read();
  if (!read.ok()) plat::logf("Parser error: %@", std::string("error"));
  return read;
}

bool SVGDocument::parseBytes(std::string_view bytes) {
  // The empty path means the parser reads only the given bytes; baseFolder_ stays as the caller
  // set it.
  SVGParser parser("", this);
  parser.setParserExtensions(SVGParser::generalExtensions());
  return parser.readData(bytes).ok();
}

void SVGDocument::parseAttributes(const xml::XmlAttributes& attributes) {
  // The base element reads the generic attributes first; the root then adds size, version and
  // viewBox.
  SVGElement::parseAttributes(attributes);
  // A missing width or height keeps 100.
  if (auto it = attributes.find("width"); it != attributes.end()) width_ = svgFloatValue(it->second);
  if (auto it = attributes.find("height"); it != attributes.end()) height_ = svgFloatValue(it->second);
  if (auto it = attributes.find("version"); it != attributes.end()) version_ = it->second;
  if (auto it = attributes.find("viewBox"); it != attributes.end()) {
    std::vector<std::string> parts;
    const std::string& t = it->second;
    size_t start = 0;
    // Splits on single spaces and keeps at most four parts: "0 0 24 24 9" yields 0, 0, 24, 24,
    // while "0,0,24,24" is one part and leaves the viewBox unset.
    while (parts.size() < 4) {
      size_t end = t.find(' ', start);
      parts.push_back(t.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // A viewBox short of four values is left unset.
    if (parts.size() == 4)
      viewBoxFrame_ = plat::Rect(svgFloatValue(parts[0]), svgFloatValue(parts[1]), svgFloatValue(parts[2]),
                                 svgFloatValue(parts[3]));
  }
}

std::string SVGDocument::title() const {
  auto t = findFirstElementOfClass<SVGTitleElement>();
  return t ? t->stringValue() : std::string();
}

std::string SVGDocument::desc() const {
  auto d = findFirstElementOfClass<SVGDescriptionElement>();
  return d ? d->stringValue() : std::string();
}

std::shared_ptr<SVGDefsElement> SVGDocument::defs() const { return findFirstElementOfClass<SVGDefsElement>(); }

void SVGDocument::setStyle(const xml::XmlAttributes* style, const std::string& className) {
  // A null style is ignored, and a repeated class name replaces the earlier rules.
  if (style) styleByClassName_[className] = *style;
}

const xml::XmlAttributes* SVGDocument::styleForElement(const SVGElement*, const std::string& className) const {
  auto it = styleByClassName_.find(className);
  return it == styleByClassName_.end() ? nullptr : &it->second;
}

std::string SVGDocument::currentFillForClassName(const std::string& className) const {
  // styleForElement ignores its element argument, so null is passed.
  auto style = styleForElement(nullptr, className);
  if (!style) return {};
  auto it = style->find("fill");
  return it == style->end() ? std::string() : it->second;
}

void SVGDocument::setFill(const std::shared_ptr<SVGGradientElement>& provider, const std::string& id) {
  // A null provider or an empty id is ignored, and a repeated id replaces the earlier gradient.
  if (provider && !id.empty()) fillLayersByUrlId_[id] = provider;
}

std::shared_ptr<SVGGradientElement> SVGDocument::fillForId(const std::string& id) const {
  auto it = fillLayersByUrlId_.find(id);
  return it == fillLayersByUrlId_.end() ? nullptr : it->second;
}

void SVGDocument::applyAggregator(const std::function<void(SVGElement&)>& block) { applyAggregator(block, *this); }

void SVGDocument::applyAggregator(const std::function<void(SVGElement&)>& block, SVGElement& element) {
  for (const auto& child : element.children()) {
    if (!child->isLayered()) continue;
    // The block runs on a parent before its children.
    block(*child);
    applyAggregator(block, *child);
  }
}

void SVGDocument::setGraphicsGroups(std::map<std::string, std::shared_ptr<SVGGroupElement>> named,
                                    std::vector<std::shared_ptr<SVGGroupElement>> anonymous) {
  // Both tables are replaced outright, not merged.
  graphicsGroups_ = std::move(named);
  anonymousGraphicsGroups_ = std::move(anonymous);
}

}  // namespace pose::svg
