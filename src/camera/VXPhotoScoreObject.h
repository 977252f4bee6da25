#pragma once
// Rates how well a photo matches its pose guide's outline and turns the
// rating into one to three stars: a face found or not, overall brightness,
// edge density, and how many outline pixels lie on strong edges of the
// photo. Plain integer loops over one gray copy of the photo, on the
// caller's thread. Images too small to measure give neutral factors.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class FaceDetector;
class Image;
}  // namespace plat

namespace camera {

class VXPhotoScoreObject {
 public:
  VXPhotoScoreObject() = delete;

  // 1, 2 or 3 stars. Without a detector the face factor is 1.
  static int GetScoreWithPhoto(const plat::Image& photo, const plat::Image& outline, bool checkFace, int orientation,
                               bool frontCamera, plat::FaceDetector* detector = nullptr);
  // The 0..100 score behind the stars.
  static int scoreWithPhoto(const plat::Image& photo, const plat::Image& outline, bool checkFace, int orientation,
                            bool frontCamera, plat::FaceDetector* detector = nullptr);
  static int starsForScore(int score) { return score < 30 ? 1 : score < 70 ? 2 : 3; }

  static float checkFace(const plat::Image& photo, int orientation, bool frontCamera, plat::FaceDetector* detector);
  static float checkBrightness(const uint8_t* gray, int height, int width, size_t bytesPerRow);
  // Gray = (2 R + 5 G + B) >> 3, upright (width and height swap for
  // orientation 1) and mirrored for the front camera.
  static std::vector<uint8_t> convertGray(const plat::Image& photo, int orientation, bool frontCamera, int* width,
                                          int* height);
  // Replaces the buffer by its Sobel edge magnitudes (taps two pixels apart).
  static void processSketch(uint8_t* gray, int height, int width, size_t bytesPerRow);
  static float checkNoise(const uint8_t* edges, int height, int width, size_t bytesPerRow);
  static float comparePose(const uint8_t* edges, int height, int width, size_t bytesPerRow, const plat::Image& outline);
};

}  // namespace camera
