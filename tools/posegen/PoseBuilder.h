#pragma once
// Builds pose archives for tests, benchmarks and the built-in packs: the
// configuration "pose.cfg" with its layers (bitmaps in each form, SVG
// files), shape, thumbnail and face guide, or a lone "pose.svg", written
// with ZipBundle's own writer under the pose password.

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "pose/ZipBundle.h"

namespace posegen {

struct ArchiveEntry {
  std::string name;
  std::string data;
  pose::ZipBundle::Compression compression = pose::ZipBundle::Compression::Deflated;
};

// Writes the entries in order; an empty password writes them unencrypted.
bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, const std::string& password);

// Optional attributes are left out when empty.
struct LayerOptions {
  std::string bbox;       // "x y w h" in document units
  std::string blendMode;  // "multiply", ...
  std::string opacity;    // "0.9", ...
};

class PoseBuilder {
 public:
  explicit PoseBuilder(std::string version = "2.0", int width = 640, int height = 960);

  // A bitmap with its own alpha.
  PoseBuilder& bitmapRGBA(const std::string& file, std::string png, const LayerOptions& o = {});
  // A colour picture with a separate alpha picture (PNG: its alpha; JPEG: its colour).
  PoseBuilder& bitmapRGBWithAlpha(const std::string& rgbFile, std::string rgb, const std::string& alphaFile,
                                  std::string alpha, const LayerOptions& o = {});
  // A colour picture alone.
  PoseBuilder& bitmapRGB(const std::string& file, std::string rgb, const LayerOptions& o = {});
  PoseBuilder& svgLayer(const std::string& file, std::string svg, const LayerOptions& o = {});
  PoseBuilder& shape(const std::string& file, std::string svg);
  PoseBuilder& thumb(const std::string& file, std::string picture);
  // Points as "x y" in document units; `track` "mouth", "eye" or empty.
  PoseBuilder& face(const std::string& leftEye, const std::string& rightEye, const std::string& mouth,
                    const std::string& track);
  // An element written as given into the configuration (for malformed cases).
  PoseBuilder& rawElement(const std::string& xml);
  // A further archive entry not named by the configuration.
  PoseBuilder& entry(const std::string& name, std::string data);

  std::string config() const;
  // "pose.cfg" first, then the files in the order they were added.
  std::vector<ArchiveEntry> entries() const;
  bool write(const std::string& path, const std::string& password) const;

 private:
  void addFile(const std::string& name, std::string data);
  std::string version_;
  int width_, height_;
  std::vector<std::string> elements_;
  std::vector<ArchiveEntry> files_;
};

// A format 1.0 archive: "pose.svg" alone.
bool writeOutlineArchive(const std::string& path, const std::string& svg, const std::string& password);

// Pictures.
std::string solidPNG(int width, int height, plat::RGBA8 color);
std::string solidJPEG(int width, int height, plat::RGBA8 color);
// A width x height picture: left half `left`, right half `right`.
std::string splitPNG(int width, int height, plat::RGBA8 left, plat::RGBA8 right);
std::string splitJPEG(int width, int height, plat::RGBA8 left, plat::RGBA8 right);

// SVG texts.
// A filled silhouette (head and body) in a width x height canvas.
std::string silhouetteSVG(int width, int height, const std::string& fill);
// `commands` path commands (moves, lines, curves) spread over the canvas.
std::string manyPathsSVG(int width, int height, int commands);

// Rewrites the declared uncompressed size of entry `index` (local header and
// central directory alike). Returns the archive unchanged when not found.
std::string patchDeclaredSize(const std::string& archive, size_t index, uint32_t size);
// Changes the declared CRC-32 of entry `index` in both places, keeping the
// byte the password check reads.
std::string corruptDeclaredCrc(const std::string& archive, size_t index);

}  // namespace posegen
