#pragma once
// Loads the filter images the bundle ships in their blanked form
// (BundleImageForm) and redraws images at a reduced size to keep textures
// small. Every method gives null for a missing or undecodable image. Pure
// functions of the bundle; main thread.
#include <memory>
#include <string>

namespace plat {
class Bundle;
class Image;
}  // namespace plat

namespace camera {

enum class HalfSize : bool { No = false, Yes = true };

class UIImageGPU {
 public:
  // `name` with its extension ("filter_lookup_fantasy.jpg"); the method, not
  // the extension, says which format the data is. Looked up in `bundle`, the
  // main bundle by default.
  static std::shared_ptr<plat::Image> decodePngNamed(const std::string& name, const plat::Bundle* bundle = nullptr);
  static std::shared_ptr<plat::Image> decodeJpgNamed(const std::string& name, const plat::Bundle* bundle = nullptr);
  // Decoded, then redrawn at `scale` times its size (low interpolation) when
  // the scale is not 1 and the image is at least 10 points each way.
  static std::shared_ptr<plat::Image> gpuDecodePngNamed(const std::string& name, float scale,
                                                        const plat::Bundle* bundle = nullptr);
  static std::shared_ptr<plat::Image> gpuDecodeJpgNamed(const std::string& name, float scale,
                                                        const plat::Bundle* bundle = nullptr);
  // Decoded, then redrawn at half its size when asked.
  static std::shared_ptr<plat::Image> gpuDecodePngNamed(const std::string& name, HalfSize resize,
                                                        const plat::Bundle* bundle = nullptr);
  static std::shared_ptr<plat::Image> gpuDecodeJpgNamed(const std::string& name, HalfSize resize,
                                                        const plat::Bundle* bundle = nullptr);
  // Redrawn at `scale` times its width and height, scale 1, medium interpolation.
  static std::shared_ptr<plat::Image> resizeImage(const std::shared_ptr<plat::Image>& image, float scale);
  // A plain bundle image; redrawn at half size unless the screen's scale is 2.
  static std::shared_ptr<plat::Image> pixImageNamed(const std::string& name, double screenScale,
                                                    const plat::Bundle* bundle = nullptr);
};

}  // namespace camera
