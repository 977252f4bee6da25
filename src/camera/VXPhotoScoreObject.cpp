/*
 * Scores a photo against a pose outline by multiplying four factors. The face factor comes from
 * the detector and the brightness factor from a gray copy. That copy is then turned into edge
 * magnitudes in place, and the noise factor (edge density) and match factor (edges under the
 * outline) are read from it. The product times 100, rounded and capped at 100, is the score, which
 * GetScoreWithPhoto turns into stars. The gray buffer is tightly packed, so its width is passed as
 * bytes per row.
 */
#include "camera/VXPhotoScoreObject.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/face/FaceDetector.h"
#include "platform/media/face/FaceImageOrientation.h"

namespace camera {

float VXPhotoScoreObject::checkFace(const plat::Image& photo, int orientation, bool frontCamera,
                                    plat::FaceDetector* detector) {
  if (!detector || photo.width() <= 0 || photo.height() <= 0) return 1.0f;
  // Maps the caller's orientation code to the detector's orientation, which is 6 unless the code
  // is 2, 3 or 4. Codes 3 and 4 swap results for the front camera: code 4 gives 1 on the front
  // camera and 3 on the back.
  int exif = 6;
  if (orientation == 2) exif = 8;
  else if (orientation == 4) exif = frontCamera ? 1 : 3;
  else if (orientation == 3) exif = frontCamera ? 3 : 1;
  auto buffer = plat::PixelBuffer::createBGRA(photo.width(), photo.height());
  // Copies row by row because the photo's stride and the buffer's bytes per row may differ. Each
  // row is width × 4 bytes.
  for (int y = 0; y < photo.height(); ++y)
    std::copy_n(photo.data() + static_cast<size_t>(y) * photo.stride(), static_cast<size_t>(photo.width()) * 4,
                static_cast<uint8_t*>(buffer->baseAddress()) + static_cast<size_t>(y) * buffer->bytesPerRow());
  const auto faces = detector->featuresInImage(*buffer, static_cast<plat::FaceImageOrientation>(exif));
  return faces.empty() ? 0.8f : 1.2f;
}

std::vector<uint8_t> VXPhotoScoreObject::convertGray(const plat::Image& photo, int orientation, bool frontCamera,
                                                     int* width, int* height) {
  const int w = photo.width(), h = photo.height();
  const bool swap = orientation == 1;
  *width = swap ? h : w;
  *height = swap ? w : h;
  std::vector<uint8_t> gray(static_cast<size_t>(std::max(0, w)) * std::max(0, h));
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x) {
      // The front camera's picture is mirrored, so output column x reads source column width−1−x.
      int gx = frontCamera ? *width - 1 - x : x;
      // Upright for a photo held in portrait: the stored rows are columns.
      const int sx = swap ? y : gx, sy = swap ? h - 1 - gx : y;
      const uint8_t* p = photo.data() + static_cast<size_t>(sy) * photo.stride() + static_cast<size_t>(sx) * 4;
      // The weights 2, 5 and 1 sum to 8, so white gives (8 × 255) >> 3 = 255.
      gray[static_cast<size_t>(y) * *width + x] = static_cast<uint8_t>((2 * p[2] + 5 * p[1] + p[0]) >> 3);
    }
  return gray;
}

float VXPhotoScoreObject::checkBrightness(const uint8_t* gray, int height, int width, size_t bytesPerRow) {
  const size_t total = static_cast<size_t>(std::max(0, height)) * bytesPerRow;
  if (!gray || width <= 0 || total == 0) return 1.0f;
  uint64_t sum = 0, n = 0;
  // Samples every 16th byte rather than every pixel. n counts the samples and is at least 1, since
  // total is above zero.
  for (size_t i = 0; i < total; i += 16, ++n) sum += gray[i];
  const float x = static_cast<float>(sum) / static_cast<float>(n) / 255.0f;
  // A mean of 0.9 gives 0.9, a mean of 0.1 gives 0.9, and full white gives 0.8.
  if (x > 0.8f) return 1.8f - x;
  if (x < 0.2f) return x + 0.8f;
  return 1.0f;
}

void VXPhotoScoreObject::processSketch(uint8_t* gray, int height, int width, size_t bytesPerRow) {
  if (!gray || width < 5 || height < 5) return;
  // Reads taps from a copy so that magnitudes already written never feed later windows. The
  // two-pixel border is never written and keeps its gray values.
  const std::vector<uint8_t> copy(gray, gray + static_cast<size_t>(height) * bytesPerRow);
  auto at = [&](int r, int c) { return static_cast<int>(copy[static_cast<size_t>(r) * bytesPerRow + c]); };
  for (int r = 0; r + 4 < height; ++r)
    for (int c = 0; c + 4 < width; ++c) {
      // A step from 0 to 100 across the 5×5 window gives gx = 400, which is capped at 255.
      const int gx = (at(r, c + 4) + 2 * at(r + 2, c + 4) + at(r + 4, c + 4)) - (at(r, c) + 2 * at(r + 2, c) + at(r + 4, c));
      const int gy = (at(r + 4, c) + 2 * at(r + 4, c + 2) + at(r + 4, c + 4)) - (at(r, c) + 2 * at(r, c + 2) + at(r, c + 4));
      const double m = std::sqrt(static_cast<double>(gx) * gx + static_cast<double>(gy) * gy);
      gray[static_cast<size_t>(r + 2) * bytesPerRow + c + 2] = static_cast<uint8_t>(std::min(255.0, m));
    }
}

float VXPhotoScoreObject::checkNoise(const uint8_t* edges, int height, int width, size_t bytesPerRow) {
  // Too small to have an inside: nothing to say about its edges.
  if (!edges || width <= 4 || (height - 4) / 4 <= 0) return 1.0f;
  uint64_t count = 0;
  for (int r = 2; r <= height - 3; ++r)
    for (int c = 2; c < width; c += 4)
      if (edges[static_cast<size_t>(r) * bytesPerRow + c] > 20) ++count;
  const float density = static_cast<float>(count) / static_cast<float>(width - 4) / static_cast<float>((height - 4) / 4);
  // Density 0.7 gives 0.5, 0.55 gives 0.975, 0.005 gives 0.6, and 0 gives 0.2.
  if (density > 0.6f) return 1.2f - density;
  if (density > 0.5f) return 1.25f - 0.5f * density;
  if (density < 0.01f) return 80 * density + 0.2f;
  return 1.0f;
}

float VXPhotoScoreObject::comparePose(const uint8_t* edges, int height, int width, size_t bytesPerRow,
                                      const plat::Image& outline) {
  const int ow = outline.width(), oh = outline.height();
  if (!edges || width <= 0 || height <= 0 || ow <= 0 || oh <= 0) return 0.0f;
  // e is photo pixels per outline pixel across. w is the search half-width in photo pixels, at
  // least 2, and m is an outline margin skipped on every side. For photo width 640 and outline
  // width 320: e = 2, w = 4, m = 3.
  const double e = static_cast<double>(width) / ow;
  const int w = std::max(2, static_cast<int>(std::ceil(2 * e)));
  const int m = static_cast<int>(std::ceil((w + 1) / e));
  if (2 * m >= oh || 2 * m >= ow) return 0.0f;
  uint64_t sum = 0, counted = 0;
  for (int y = m; y < oh - m; ++y)
    for (int x = m; x < ow - m; ++x) {
      const uint8_t* p = outline.data() + static_cast<size_t>(y) * outline.stride() + static_cast<size_t>(x) * 4;
      if ((p[0] | p[1] | p[2]) == 0) continue;
      const int cx = static_cast<int>(std::lround(e * x)), cy = static_cast<int>(std::lround(e * y));
      int best = 0;
      // Takes the strongest edge above 20 in [c−w, c+w) on each axis, clipped to the photo, and
      // stops once it finds 255.
      for (int yy = std::max(0, cy - w); yy < std::min(height, cy + w) && best < 255; ++yy)
        for (int xx = std::max(0, cx - w); xx < std::min(width, cx + w); ++xx) {
          const int v = edges[static_cast<size_t>(yy) * bytesPerRow + xx];
          if (v > 20 && v > best) best = v;
          if (best == 255) break;
        }
      sum += static_cast<uint64_t>(best);
      ++counted;
    }
  if (counted == 0) return 0.0f;
  // Outline pixels averaging 128 give about 0.9, and any mean of about 142 or more gives 1.
  return std::min(1.0f, static_cast<float>(static_cast<double>(sum) / 255.0 / counted * 1.8));
}

int VXPhotoScoreObject::scoreWithPhoto(const plat::Image& photo, const plat::Image& outline, bool checkFaces,
                                       int orientation, bool frontCamera, plat::FaceDetector* detector) {
  const float f = checkFaces ? checkFace(photo, orientation, frontCamera, detector) : 1.0f;
  int w = 0, h = 0;
  std::vector<uint8_t> gray = convertGray(photo, orientation, frontCamera, &w, &h);
  // Brightness must be read before processSketch overwrites the gray values.
  const float l = checkBrightness(gray.data(), h, w, static_cast<size_t>(w));
  processSketch(gray.data(), h, w, static_cast<size_t>(w));
  const float n = checkNoise(gray.data(), h, w, static_cast<size_t>(w));
  const float mf = comparePose(gray.data(), h, w, static_cast<size_t>(w), outline);
  // For example, face 1.2, brightness 1, noise 1 and match 0.5 give 60, which is two stars.
  const double p = static_cast<double>(n) * (mf * (f * l));
  const int score = static_cast<int>(std::min(100.0, std::round(100 * p)));
  plat::Log::write("*** Get score = " + std::to_string(100 * p) + " ***");
  return score;
}

int VXPhotoScoreObject::GetScoreWithPhoto(const plat::Image& photo, const plat::Image& outline, bool checkFaces,
                                          int orientation, bool frontCamera, plat::FaceDetector* detector) {
  return starsForScore(scoreWithPhoto(photo, outline, checkFaces, orientation, frontCamera, detector));
}

}  // namespace camera
