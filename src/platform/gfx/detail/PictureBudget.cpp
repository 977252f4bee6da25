/*
 * Builds the Error values, in the image error domain, that refuse a picture file, each carrying a
 * sentence for the screen, and checks a header's sides against Image::kMaxDimension. Every public
 * function goes through refusal with its own code. Sides read as "W × H", and file sizes are put
 * in words by sizeInWords at a precision that keeps the two apart.
 */
#include "platform/gfx/detail/PictureBudget.h"

#include <string>
#include <utility>

#include "platform/core/Format.h"
#include "platform/gfx/Image.h"

namespace plat::detail {

namespace {

Error refusal(ImageError code, const std::string& sentence) {
  return Error::withDescription(kImageErrorDomain, code, sentence);
}

std::string sizeText(uint64_t width, uint64_t height) {
  return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

// `size` and `limit` in words at the coarsest precision where they differ.
std::pair<std::string, std::string> sizesInWords(uint64_t size, uint64_t limit) {
  // Tries precision 0, then 1, then 2, and stops at the first where the two texts differ; at 2 it
  // stops even if they still read alike.
  for (int finer = 0;; ++finer) {
    std::string sizeText = sizeInWords(size, finer), limitText = sizeInWords(limit, finer);
    if (sizeText != limitText || finer >= 2) return {std::move(sizeText), std::move(limitText)};
  }
}

}  // namespace

Error pictureUnknownFormat(bool empty) {
  return refusal(ImageErrorUnknownFormat, empty ? "The file is empty." : "The file is not a PNG or JPEG picture.");
}

Error pictureFileTooLarge(uint64_t size, uint64_t limit) {
  const auto [sizeText, limitText] = sizesInWords(size, limit);
  return refusal(ImageErrorUnreadable,
                 "The file is " + sizeText + ", larger than the " + limitText + " a picture file may be.");
}

Error pictureFileGrewTooLarge(uint64_t limit) {
  // Only the limit is known here, not how far the file grew, so only the limit is put in words, at
  // the coarsest precision.
  return refusal(ImageErrorUnreadable,
                 "The file is larger than the " + sizeInWords(limit, 0) + " a picture file may be.");
}

std::optional<Error> checkPictureSize(uint64_t width, uint64_t height) {
  // A zero side is checked before the cap, so a 0 × 5 header is refused as having no size
  // (damaged), not as too large.
  if (width == 0 || height == 0)
    return refusal(ImageErrorDamaged, "The file gives the picture no size (" + sizeText(width, height) + ").");
  const uint64_t side = uint64_t(Image::kMaxDimension);
  // Each side is held to the cap on its own; the area is not checked here.
  if (width > side || height > side)
    return refusal(ImageErrorTooLarge, "The picture is " + sizeText(width, height) + ", larger than the " +
                                           sizeText(side, side) + " this program shows.");
  return std::nullopt;
}

Error pictureDataTooShort(uint64_t width, uint64_t height) {
  return refusal(ImageErrorDamaged,
                 "The file claims a " + sizeText(width, height) + " picture but holds far too little data for it.");
}

Error pictureCutShort() { return refusal(ImageErrorDamaged, "The file ends before the picture does."); }

Error pictureDamaged() { return refusal(ImageErrorDamaged, "The picture's data is damaged."); }

Error pictureTooManyScans() {
  // The same cap fills both places in the sentence.
  const std::string cap = std::to_string(kMaxJpegScans);
  return refusal(ImageErrorTooLarge,
                 "The picture is stored in more than " + cap + " scans; this program reads at most " + cap + ".");
}

Error pictureUnsupported() {
  return refusal(ImageErrorUnsupported, "The picture is a kind of JPEG this program does not read.");
}

Error pictureNoMemory() { return refusal(ImageErrorNoMemory, "There is not enough memory for the picture."); }

}  // namespace plat::detail
