#pragma once
// The pictures that a document's "image" elements name. Each file is read
// once and decoded at most once, however many elements name it, and a
// document reads and decodes no more than its limits in total: an element
// past a limit shows nothing. Main thread (or the thread parsing the document).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx/Image.h"

namespace pose::svg {

class SVGImageStore {
 public:
  // Largest picture file read.
  static constexpr size_t kMaxFileBytes = 32u << 20;
  // Picture bytes read, and pixels decoded, per document.
  static constexpr uint64_t kDefaultMaxBytes = 64ull << 20;
  static constexpr uint64_t kDefaultMaxPixels = 64ull << 20;

  // One file's picture, shared by the elements naming it.
  class Picture {
   public:
    // Decodes on the first call; null when the bytes do not decode or the
    // document's pixel allowance is spent.
    std::shared_ptr<plat::Image> image();

   private:
    friend class SVGImageStore;
    std::string bytes_;
    bool decoded_ = false;
    std::shared_ptr<plat::Image> image_;
    std::shared_ptr<uint64_t> pixelsLeft_;
  };

  SVGImageStore();

  // The picture of the file at `path`; null when it cannot be read, is larger
  // than kMaxFileBytes or would pass the document's byte allowance.
  std::shared_ptr<Picture> picture(const std::string& path);

  void setLimits(uint64_t maxBytes, uint64_t maxPixels);
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  std::map<std::string, std::shared_ptr<Picture>> pictures_;
  uint64_t maxBytes_ = kDefaultMaxBytes;
  uint64_t bytesRead_ = 0;
  std::shared_ptr<uint64_t> pixelsLeft_;
};

}  // namespace pose::svg
