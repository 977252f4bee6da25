/*
 * Tells a PNG from a JPEG by its first bytes and reads a picture file in three steps. The size
 * given at opening is checked first, then the signature bytes are read, then the rest is read up
 * to one byte past the cap.
 */
#include "platform/gfx/detail/PictureFile.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/detail/PictureBudget.h"
#include "platform/store/RegularFile.h"

namespace plat::detail {

PictureFormat pictureFormatOf(std::string_view head) {
  if (head.size() >= 8 && head.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return PictureFormat::Png;
  if (head.size() >= 3 && head.compare(0, 3, "\xff\xd8\xff") == 0) return PictureFormat::Jpeg;
  return PictureFormat::Unknown;
}

Result<std::string> readPictureFile(RegularFile& file, uint64_t limitBytes) {
  if (file.size() > limitBytes) return pictureFileTooLarge(file.size(), limitBytes);
  // A failed read keeps its own sentence but is filed under ImageErrorUnreadable.
  const auto unreadable = [](const Error& why) {
    return Error::withDescription(kImageErrorDomain, ImageErrorUnreadable, why.localizedDescription());
  };
  std::string bytes;
  if (auto read = file.readInto(kPictureSignatureBytes, bytes); !read) return unreadable(read.error());
  if (pictureFormatOf(bytes) == PictureFormat::Unknown) return pictureUnknownFormat(bytes.empty());
  // Up to one byte past the cap, whatever the size said at the opening.
  if (bytes.size() <= limitBytes) {
    // This asks for the limit plus one, less what is already held: with a limit of 100 and 8 bytes
    // held, it asks for 93 more, so a file past the cap ends up holding 101.
    if (auto read = file.readInto(static_cast<size_t>(limitBytes + 1 - bytes.size()), bytes); !read)
      return unreadable(read.error());
  }
  // With a limit under the 8 signature bytes, the second read is skipped, and a head that is
  // already past the limit is refused here.
  if (bytes.size() > limitBytes) return pictureFileGrewTooLarge(limitBytes);
  return bytes;
}

}  // namespace plat::detail
