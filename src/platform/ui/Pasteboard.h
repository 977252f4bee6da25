#pragma once
// Pasteboards: the general one and named ones, each holding one item of
// typed data. A persistent named pasteboard is kept as a file under the data
// root's "Pasteboards" folder, so it outlives the process (other apps of the
// same family find it there). Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace plat {

class Image;

inline constexpr const char* kPasteboardTypeString = "public.utf8-plain-text";
inline constexpr const char* kPasteboardTypePNG = "public.png";

class Pasteboard {
 public:
  static Pasteboard& general();
  // The named pasteboard; with `create` false, null unless it exists (in
  // this process or persisted). Names are used as given; any name is safe.
  static std::shared_ptr<Pasteboard> withName(const std::string& name, bool create);
  // Forgets a named pasteboard and its file.
  static void remove(const std::string& name);

  const std::string& name() const { return name_; }
  bool isPersistent() const { return persistent_; }
  void setPersistent(bool p);

  // Replaces the item's data of `type` (other types are kept).
  void setData(const Data& data, const std::string& type);
  std::optional<Data> dataForType(const std::string& type) const;
  std::vector<std::string> types() const;
  void setString(const std::string& s);
  std::optional<std::string> string() const;
  // Images as PNG items, one per image (the whole item list is replaced).
  void setImages(const std::vector<std::shared_ptr<Image>>& images);
  std::vector<std::shared_ptr<Image>> images() const;
  size_t numberOfItems() const { return items_.size(); }

  explicit Pasteboard(std::string name) : name_(std::move(name)) {}

 private:
  static std::string fileFor(const std::string& name);
  void save() const;
  std::string name_;
  bool persistent_ = false;
  std::vector<std::map<std::string, Data>> items_;
};

}  // namespace plat
