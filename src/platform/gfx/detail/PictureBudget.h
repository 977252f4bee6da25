#pragma once
// What a picture may cost to decode, and the sentences that refuse one.
// Both codecs hold a header to the budget before they allocate anything
// large: its sides (Image::kMaxDimension), the coded data its size needs
// (a floor each codec computes from its own data), and for a JPEG the
// number of scans, each of which walks the whole picture again. The
// sentences are what a person reads on screen; the log line that carries
// one names the file.

#include <cstdint>
#include <optional>

#include "platform/core/Error.h"

namespace plat::detail {

// A progressive JPEG's scans each visit every block of the components they
// code; real encoders write about ten. One hundred keep a picture of the
// largest size within a few seconds of decoding.
inline constexpr int kMaxJpegScans = 100;

// A refusal for a header of `width` x `height`: no size, or a side past
// Image::kMaxDimension. None when the size is within the budget.
std::optional<Error> checkPictureSize(uint64_t width, uint64_t height);

// "The file is empty." or "The file is not a PNG or JPEG picture."
Error pictureUnknownFormat(bool empty);
// "The file is 300 MB, larger than the 256 MB a picture file may be." The
// two sizes are put in words that never read alike: with a decimal, or in
// bytes, where whole megabytes would round to the same words.
Error pictureFileTooLarge(uint64_t size, uint64_t limit);
// "The file is larger than the 256 MB a picture file may be.", for a file
// that outgrew the size it gave when it was opened.
Error pictureFileGrewTooLarge(uint64_t limit);
// "The file claims a W × H picture but holds far too little data for it."
Error pictureDataTooShort(uint64_t width, uint64_t height);
// "The file ends before the picture does."
Error pictureCutShort();
// "The picture's data is damaged."
Error pictureDamaged();
// "The picture is stored in more than 100 scans; this program reads at most 100."
Error pictureTooManyScans();
Error pictureUnsupported();
Error pictureNoMemory();

}  // namespace plat::detail
