/*
 * Keeps named pasteboards in a process-wide map keyed by file path, each holding a list of items
 * that map type names to data. withName finds a board, loads it from a property-list file, or
 * creates it. Each setter changes the items and then calls save, which writes the file only for
 * persistent boards other than general. general is a single static board outside the map.
 */
#include "platform/ui/Pasteboard.h"

#include <unistd.h>

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/PropertyList.h"

namespace plat {

namespace {

std::map<std::string, std::shared_ptr<Pasteboard>>& named() {
  static std::map<std::string, std::shared_ptr<Pasteboard>> boards;
  return boards;
}

// File names hex-encode the pasteboard name, so no name can reach outside
// the folder or collide with another.
std::string encodeName(const std::string& name) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : name) {
    // Each byte becomes two lowercase hex digits. The empty name gets "-", which no hex encoding
    // can produce.
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out.empty() ? std::string("-") : out;
}

}  // namespace

Pasteboard& Pasteboard::general() {
  static Pasteboard board("general");
  return board;
}

std::string Pasteboard::fileFor(const std::string& name) {
  return Paths::shared().root() + "/Pasteboards/" + encodeName(name) + ".plist";
}

std::shared_ptr<Pasteboard> Pasteboard::withName(const std::string& name, bool create) {
  // Keyed by file, so each data root (each test) sees its own pasteboards.
  auto& boards = named();
  const std::string key = fileFor(name);
  auto it = boards.find(key);
  if (it != boards.end()) return it->second;
  // A persisted one from an earlier run (or another app).
  if (auto text = readFile(key)) {
    auto board = std::make_shared<Pasteboard>(name);
    board->persistent_ = true;
    if (auto root = readPropertyList(*text); root && root->isArray()) {
      for (const auto& item : root->asArray()) {
        if (!item.isDictionary()) continue;
        std::map<std::string, Data> entry;
        for (const auto& [type, v] : item.asDictionary())
          if (v.isData()) entry[type] = v.asData();
        board->items_.push_back(std::move(entry));
      }
    }
    boards[key] = board;
    return board;
  }
  // With create false, an unknown name gives null. A created board is not persistent and writes no
  // file until setPersistent(true).
  if (!create) return nullptr;
  auto board = std::make_shared<Pasteboard>(name);
  boards[key] = board;
  return board;
}

void Pasteboard::remove(const std::string& name) {
  // Forgets the board and deletes its file. A board a caller still holds stays usable but is no
  // longer found by name.
  named().erase(fileFor(name));
  ::unlink(fileFor(name).c_str());
}

void Pasteboard::setPersistent(bool p) {
  persistent_ = p;
  if (p) save();
  else ::unlink(fileFor(name_).c_str());
}

void Pasteboard::save() const {
  // The general board is never written, even when marked persistent.
  if (!persistent_ || this == &general()) return;
  Array items;
  for (const auto& item : items_) {
    Dictionary d;
    for (const auto& [type, data] : item) d[type] = data;
    items.push_back(d);
  }
  std::string folder = Paths::shared().root() + "/Pasteboards";
  if (!makeDirectories(folder, 0700)) {
    logf("Pasteboard: folder could not be made");
    return;
  }
  // Failures are only logged, and the in-memory items stay as set.
  if (auto written = writeFileAtomically(fileFor(name_), writePropertyList(Value(items))); !written.ok())
    logf("Pasteboard: could not save %@", name_);
}

void Pasteboard::setData(const Data& data, const std::string& type) {
  // Adds or replaces one type in the first item, keeping the other types and items.
  if (items_.empty()) items_.emplace_back();
  items_.front()[type] = data;
  save();
}

std::optional<Data> Pasteboard::dataForType(const std::string& type) const {
  // Items are searched in order, so the first item holding the type wins.
  for (const auto& item : items_) {
    auto it = item.find(type);
    if (it != item.end()) return it->second;
  }
  return std::nullopt;
}

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> out;
  // Only the first item's types are listed.
  if (!items_.empty())
    for (const auto& [type, data] : items_.front()) out.push_back(type);
  return out;
}

void Pasteboard::setString(const std::string& s) {
  // Replaces every item with a single item holding the string.
  items_.assign(1, {{kPasteboardTypeString, Data(s)}});
  save();
}

std::optional<std::string> Pasteboard::string() const {
  auto d = dataForType(kPasteboardTypeString);
  if (!d) return std::nullopt;
  return std::string(d->bytes.begin(), d->bytes.end());
}

void Pasteboard::setImages(const std::vector<std::shared_ptr<Image>>& images) {
  items_.clear();
  // Null images are skipped, so there can be fewer items than images.
  for (const auto& img : images)
    if (img) items_.push_back({{kPasteboardTypePNG, Data(img->encodePNG())}});
  save();
}

std::vector<std::shared_ptr<Image>> Pasteboard::images() const {
  std::vector<std::shared_ptr<Image>> out;
  for (const auto& item : items_) {
    auto it = item.find(kPasteboardTypePNG);
    if (it == item.end()) continue;
    // Items without PNG data, or whose data fails to decode, are skipped.
    auto img = Image::decode(std::string(it->second.bytes.begin(), it->second.bytes.end()));
    if (img) out.push_back(*img);
  }
  return out;
}

}  // namespace plat
