// Archive reading and the "pose.cfg" configuration of VXPoseParser. The
// pictures are made in VXPoseParserPictures.cpp, the outline in
// VXPoseParserOutline.cpp.

#include "pose/VXPoseParser.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "pose/PosePassword.h"
#include "pose/ZipBundle.h"
#include "pose/svg/SVGNumbers.h"

namespace pose {

namespace {

constexpr const char* kConfigEntry = "pose.cfg";
constexpr const char* kOutlineEntry = "pose.svg";

// Pieces between single spaces; two spaces in a row give an empty piece.
std::vector<std::string> splitAtSpaces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(' ', start);
    // "a b" gives "a" and "b", "a  b" gives "a", "" and "b", and an empty text gives one empty
    // piece.
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

// Returns null when the attribute is absent. Otherwise it returns a pointer into the map, which is
// valid only while those attributes live.
const std::string* attribute(const xml::XmlAttributes& a, const char* name) {
  auto it = a.find(name);
  return it == a.end() ? nullptr : &it->second;
}

// Opacity: the decimal value truncated toward zero.
int32_t truncatedInt(const std::string& text) {
  // The value is clamped before the cast, because converting a float outside the int32 range is
  // undefined. For example, "87.9" gives 87 and "-3.7" gives -3.
  float v = svg::svgFloatValue(text);
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// Passes each SAX start and end element on to the parser that owns it, and passes no namespace on.
class VXPoseParser::ConfigHandler : public xml::XmlSaxHandler {
 public:
  explicit ConfigHandler(VXPoseParser& p) : parser_(p) {}
  void startElement(const std::string& name, const std::string*, xml::XmlAttributes& attributes) override {
    parser_.handleStartElement(name, nullptr, attributes);
  }
  void endElement(const std::string& name) override { parser_.handleEndElement(name); }

 private:
  VXPoseParser& parser_;
};

VXPoseParser::VXPoseParser() = default;

// Destroying the parser also deletes the temporary folder made by parseFile.
VXPoseParser::~VXPoseParser() { removeFiles(); }

// ---------------------------------------------------------------- configuration

bool VXPoseParser::parseConfigFile(const std::string& data) {
  // The flag is reset first so that an earlier document's failure does not carry over. readBox and
  // readPoint can set it during the feed, so it reflects the whole document.
  failed_ = false;
  ConfigHandler handler(*this);
  xml::XmlPushParser parser(handler);
  if (!parser.valid()) return false;
  if (!parser.feed(data)) {
    failed_ = true;
    plat::Log::write("An error occured while parsing the current XML chunk");
  } else if (!parser.finish()) {
    // A document cut short is a failed parse too.
    failed_ = true;
  }
  return !failed_;
}

void VXPoseParser::handleError() { failed_ = true; }

void VXPoseParser::handleEndElement(const std::string&) {}

// Divides by the document size so that the box is stored as fractions. The gleamrix element must
// therefore come first. For a 640 x 1136 document, "64 113.6 320 568" gives 0.1, 0.1, 0.5, 0.5.
// Pieces after the fourth are ignored.
bool VXPoseParser::readBox(const std::string& text, plat::Rect& box) {
  auto p = splitAtSpaces(text);
  if (p.size() < 4 || docWidth_ <= 0 || docHeight_ <= 0) {
    plat::Log::write("VXPoseParser: a box needs four numbers and the document size before it");
    failed_ = true;
    return false;
  }
  float w = static_cast<float>(docWidth_), h = static_cast<float>(docHeight_);
  box = plat::Rect(svg::svgFloatValue(p[0]) / w, svg::svgFloatValue(p[1]) / h, svg::svgFloatValue(p[2]) / w,
                   svg::svgFloatValue(p[3]) / h);
  return true;
}

// For a 640 x 1136 document, "320 568" gives the point 0.5, 0.5.
bool VXPoseParser::readPoint(const std::string& text, plat::Point& point) {
  auto p = splitAtSpaces(text);
  if (p.size() < 2 || docWidth_ <= 0 || docHeight_ <= 0) {
    plat::Log::write("VXPoseParser: a point needs two numbers and the document size before it");
    failed_ = true;
    return false;
  }
  point = plat::Point{svg::svgFloatValue(p[0]) / static_cast<float>(docWidth_),
                      svg::svgFloatValue(p[1]) / static_cast<float>(docHeight_)};
  return true;
}

// Elements with any other name are ignored, as are attributes the branches do not ask for.
void VXPoseParser::handleStartElement(const std::string& name, const std::string*, const xml::XmlAttributes& a) {
  if (name == "gleamrix") {
    if (auto v = attribute(a, "version")) version_ = *v;
    if (auto v = attribute(a, "width")) docWidth_ = svg::svgIntValue(*v);
    if (auto v = attribute(a, "height")) docHeight_ = svg::svgIntValue(*v);
    return;
  }
  // A bitmap layer is kept only if it names an rgba or rgb file, so an alpha file alone is not
  // enough. An svg layer needs a file. Either kind also needs a readable bbox, if it gives one.
  // Kept layers stay in document order.
  if (name == "bitmap" || name == "svg") {
    auto layer = std::make_shared<VXPoseParserLayer>();
    bool ok = true;
    if (name == "bitmap") {
      if (auto v = attribute(a, "rgb")) layer->setRgbFile(*v);
      if (auto v = attribute(a, "alpha")) layer->setAlphaFile(*v);
      if (auto v = attribute(a, "rgba")) layer->setRgbaFile(*v);
      if (auto v = attribute(a, "blendmode")) layer->setBlendMode(*v);
    } else {
      if (auto v = attribute(a, "file")) layer->setSvgFile(*v);
    }
    if (auto v = attribute(a, "opacity")) layer->setOpacity(truncatedInt(*v));
    if (auto v = attribute(a, "bbox")) {
      plat::Rect box;
      ok = readBox(*v, box);
      layer->setBbox(box);
    }
    bool hasFile = name == "bitmap" ? !layer->rgbaFile().empty() || !layer->rgbFile().empty()
                                    : !layer->svgFile().empty();
    if (ok && hasFile) layers_.push_back(std::move(layer));
    return;
  }
  if (name == "shape") {
    if (auto v = attribute(a, "file")) shapeFile_ = *v;
    return;
  }
  if (name == "thumb") {
    if (auto v = attribute(a, "file")) thumbFile_ = *v;
    return;
  }
  if (name == "face") {
    // Each face element resets track. A point that cannot be read leaves the earlier position as
    // it was.
    face_.faceSupport = true;
    face_.track = 0;
    plat::Point pt;
    if (auto v = attribute(a, "lefteye"); v && readPoint(*v, pt)) face_.leftEyePosition = pt;
    if (auto v = attribute(a, "righteye"); v && readPoint(*v, pt)) face_.rightEyePosition = pt;
    if (auto v = attribute(a, "mouth"); v && readPoint(*v, pt)) face_.mouthPosition = pt;
    // "mouth" gives 1, "eye" gives 2, and anything else gives 0.
    if (auto v = attribute(a, "track")) face_.track = *v == "mouth" ? 1 : *v == "eye" ? 2 : 0;
  }
}

// ---------------------------------------------------------------- archives

bool VXPoseParser::decompressToPath(const std::string& archive, const std::string& folder) {
  (void)plat::makeDirectories(folder, 0700);
  ZipBundle zip;
  bool ok = zip.UnzipOpenFile(archive, posePassword());
  ok = ok && zip.UnzipFileTo(folder, true);
  // The close call is written first so that it runs even when opening or unzipping failed. A
  // failed close fails the whole unpack.
  ok = zip.UnzipCloseFile() && ok;
  if (!ok) return false;
  std::vector<std::string> names;
  std::error_code ec;
  // Named by their text alone: resolving the folder's real path (as
  // std::filesystem::relative does) fails where it passes PATH_MAX, though
  // the folder, reached through the data root's descriptor, opens.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().lexically_relative(folder).generic_string());
  // Sorting makes the list independent of the file system's listing order.
  std::sort(names.begin(), names.end());
  fileNames_ = std::move(names);
  return true;
}

// Deletes any earlier folder and then unpacks into a new one. A configuration entry takes
// precedence over an outline entry.
int32_t VXPoseParser::parseFile(const std::string& archive) {
  removeFiles();
  folder_ = plat::Paths::shared().makeTemporaryDirectory("pose-");
  // A half-made folder is deleted when unpacking fails.
  if (folder_.empty() || !decompressToPath(archive, folder_)) {
    removeFiles();
    return kUnpackFailed;
  }
  auto has = [&](const char* n) { return std::find(fileNames_.begin(), fileNames_.end(), n) != fileNames_.end(); };
  if (has(kConfigEntry)) {
    auto data = plat::readFile(folder_ + "/" + kConfigEntry);
    if (data) parseConfigFile(*data);
    else failed_ = true;
    // kConfigParsed is returned even when reading or parsing the configuration failed. That
    // outcome is left in failed_, not in the returned code.
    return kConfigParsed;
  }
  if (has(kOutlineEntry)) {
    // An archive that holds only pose.svg is treated as version "1.0".
    version_ = "1.0";
    return kOutlineOnly;
  }
  return kNoPoseEntry;
}

// Unpacks into memory. The close is always attempted, and the name and data lists are replaced
// only on success, so a failure keeps the previous lists.
bool VXPoseParser::decompressToArray(const std::string& archive) {
  ZipBundle zip;
  std::optional<std::vector<ZipEntryData>> entries;
  if (zip.UnzipOpenFile(archive, posePassword())) entries = zip.UnzipFileToArray();
  bool closed = zip.UnzipCloseFile();
  if (!entries || !closed) return false;
  fileNames_.clear();
  fileDatas_.clear();
  for (auto& e : *entries) {
    fileNames_.push_back(std::move(e.name));
    fileDatas_.push_back(std::move(e.data));
  }
  return true;
}

// Leaves folder_ untouched; entries are looked up in the in-memory lists.
int32_t VXPoseParser::parseFileToData(const std::string& archive) {
  if (!decompressToArray(archive)) return kUnpackFailed;
  if (auto cfg = entryData(kConfigEntry)) {
    parseConfigFile(*cfg);
    return kConfigParsed;
  }
  if (entryData(kOutlineEntry)) {
    version_ = "1.0";
    return kOutlineOnly;
  }
  return kNoPoseEntry;
}

void VXPoseParser::removeFiles() {
  if (folder_.empty()) return;
  plat::removeTree(folder_);
  folder_.clear();
}

// Gives an empty path when there is no folder, or when the name is not exactly one of the listed
// relative paths.
std::string VXPoseParser::entryPath(const std::string& name) const {
  if (folder_.empty() || name.empty()) return {};
  if (std::find(fileNames_.begin(), fileNames_.end(), name) == fileNames_.end()) return {};
  return folder_ + "/" + name;
}

// Returns the first entry with that name. The loop is bounded by both lists, because only
// decompressToArray fills fileDatas_.
const std::string* VXPoseParser::entryData(const std::string& name) const {
  for (size_t i = 0; i < fileNames_.size() && i < fileDatas_.size(); ++i)
    if (fileNames_[i] == name) return &fileDatas_[i];
  return nullptr;
}

// With fromMemory set, the image is read from the data that parseFileToData unpacked. Without it,
// the image is read from the folder that parseFile made. Either way the result is null when the
// entry is missing or cannot be decoded.
std::shared_ptr<plat::Image> VXPoseParser::loadEntryImage(const std::string& name, bool fromMemory) const {
  if (fromMemory) {
    const std::string* data = entryData(name);
    if (!data) return nullptr;
    auto image = plat::Image::decode(*data);
    return image ? *image : nullptr;
  }
  std::string path = entryPath(name);
  if (path.empty()) return nullptr;
  auto image = plat::Image::load(path);
  return image ? *image : nullptr;
}

}  // namespace pose
