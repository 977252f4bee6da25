#pragma once
// Reads a bundle's product-id list: the text of every non-empty
// `packproductId` element, in document order. Parse errors are dropped: the
// ids read before the fault stay. Runs on the caller's thread (the store's
// catalogue reads on its unpack queue), one thread at a time per reader.

#include <optional>
#include <string>
#include <vector>

namespace pose {

class VXPosePack {
 public:
  using Ids = std::optional<std::vector<std::string>>;

  void loadXml(const std::string& path);
  // Unset until the first id of a document is read.
  const Ids& packIds() const { return packIds_; }
  void setPackIds(Ids ids) { packIds_ = std::move(ids); }
  void parserCardXmlFinished(const std::optional<std::string>&) {}

 private:
  Ids packIds_;
};

}  // namespace pose
