/*
 * Finds a named image in a bundle's top folder, restores its stored bytes, decodes them and may
 * redraw the result smaller through a graphics context. `decodeNamed` is the shared path: name to
 * resource path, then file read, restore and decode, with null at the first step that fails. The
 * `scaled` and `halved` helpers wrap that result, and `redraw` does the drawing for them, for
 * `resizeImage` and for `pixImageNamed`, which loads a plain file without the restore step. PNG
 * callers draw into a non-opaque context and JPEG callers into an opaque one.
 */
#include "camera/UIImageGPU.h"

#include <cmath>

#include "platform/gfx/BundleImageForm.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/ContainedPath.h"

namespace camera {

namespace {

// A null bundle means the main bundle.
const plat::Bundle& bundleOr(const plat::Bundle* bundle) { return bundle ? *bundle : plat::Bundle::main(); }

// The file of `name` in the bundle's top folder; empty for a name with a
// folder part, so no name reaches outside the bundle.
std::string resourcePath(const std::string& name, const plat::Bundle* bundle) {
  if (!plat::isPlainFileName(name)) return {};
  return bundleOr(bundle).pathForResource(name);
}

std::shared_ptr<plat::Image> decodeNamed(const std::string& name, plat::BundleImageFormat format,
                                         const plat::Bundle* bundle) {
  const std::string path = resourcePath(name, bundle);
  // An empty path stops here, so no file is read for a name with a folder part.
  if (path.empty()) return nullptr;
  auto stored = plat::readFile(path);
  if (!stored) return nullptr;
  // The bytes are restored for the format the caller names, not the extension; a failed restore
  // gives null rather than a decode of the raw bytes.
  auto intact = plat::restoreBundleImage(std::move(*stored), format);
  if (!intact) return nullptr;
  auto image = plat::Image::decode(*intact);
  // An empty decode result gives null.
  return image ? *image : nullptr;
}

std::shared_ptr<plat::Image> redraw(const plat::Image& image, double factor, bool opaque,
                                    plat::InterpolationQuality quality) {
  const plat::Size size = image.size();
  // Each side is rounded to whole points: a 101 x 75 image at factor 0.5 becomes 51 x 38, since
  // 50.5 and 37.5 both round up.
  plat::Size target{std::round(size.width * factor), std::round(size.height * factor)};
  // At scale 1 the target size in points is also the pixel size.
  plat::GraphicsContext context(target, 1.0, opaque);
  context.setInterpolationQuality(quality);
  context.drawImage({0, 0, target.width, target.height}, image);
  return context.makeImage();
}

std::shared_ptr<plat::Image> scaled(std::shared_ptr<plat::Image> image, float scale, bool opaque) {
  // A scale of exactly 1 returns the same image without a redraw.
  if (!image || scale == 1.0f) return image;
  const plat::Size size = image->size();
  // Images under 10 points on either side come back as decoded, unscaled.
  if (size.width < 10 || size.height < 10) return image;
  return redraw(*image, scale, opaque, plat::InterpolationQuality::Low);
}

std::shared_ptr<plat::Image> halved(std::shared_ptr<plat::Image> image, HalfSize resize, bool opaque) {
  // HalfSize::No passes the image through unchanged.
  if (!image || resize == HalfSize::No) return image;
  return redraw(*image, 0.5, opaque, plat::InterpolationQuality::Low);
}

}  // namespace

std::shared_ptr<plat::Image> UIImageGPU::decodePngNamed(const std::string& name, const plat::Bundle* bundle) {
  return decodeNamed(name, plat::BundleImageFormat::PNG, bundle);
}

std::shared_ptr<plat::Image> UIImageGPU::decodeJpgNamed(const std::string& name, const plat::Bundle* bundle) {
  return decodeNamed(name, plat::BundleImageFormat::JPEG, bundle);
}

std::shared_ptr<plat::Image> UIImageGPU::gpuDecodePngNamed(const std::string& name, float scale,
                                                           const plat::Bundle* bundle) {
  return scaled(decodePngNamed(name, bundle), scale, false);
}

std::shared_ptr<plat::Image> UIImageGPU::gpuDecodeJpgNamed(const std::string& name, float scale,
                                                           const plat::Bundle* bundle) {
  return scaled(decodeJpgNamed(name, bundle), scale, true);
}

std::shared_ptr<plat::Image> UIImageGPU::gpuDecodePngNamed(const std::string& name, HalfSize resize,
                                                           const plat::Bundle* bundle) {
  return halved(decodePngNamed(name, bundle), resize, false);
}

std::shared_ptr<plat::Image> UIImageGPU::gpuDecodeJpgNamed(const std::string& name, HalfSize resize,
                                                           const plat::Bundle* bundle) {
  return halved(decodeJpgNamed(name, bundle), resize, true);
}

std::shared_ptr<plat::Image> UIImageGPU::resizeImage(const std::shared_ptr<plat::Image>& image, float scale) {
  if (!image) return nullptr;
  // Unlike the decode paths this uses medium interpolation, is never opaque and has no size
  // threshold, so even a tiny image is redrawn.
  return redraw(*image, scale, false, plat::InterpolationQuality::Medium);
}

std::shared_ptr<plat::Image> UIImageGPU::pixImageNamed(const std::string& name, double screenScale,
                                                       const plat::Bundle* bundle) {
  const std::string path = resourcePath(name, bundle);
  if (path.empty()) return nullptr;
  // Loaded straight from the path, with no restore step, unlike `decodeNamed`.
  auto image = plat::Image::load(path);
  if (!image) return nullptr;
  // Only a scale of exactly 2 keeps the loaded image; 1, 3 or any other value gets the half-size
  // redraw.
  if (screenScale == 2.0) return *image;
  return redraw(**image, 0.5, false, plat::InterpolationQuality::Low);
}

}  // namespace camera
