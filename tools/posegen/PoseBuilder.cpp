/*
 * Builds pose archives for tests. PoseBuilder collects config elements and the files they name.
 * config() renders the elements inside one gleamrix root, and write() stores pose.cfg followed by
 * those files through writeArchive. Free helpers make the pictures and SVG text that layers hold,
 * and the patch functions rewrite 32-bit fields in a finished archive's ZIP headers.
 */
#include "posegen/PoseBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/core/Format.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/store/AtomicFile.h"

namespace posegen {

namespace {

// An empty value yields no attribute at all. attr("opacity", "0.9") gives ` opacity="0.9"` with
// its leading space.
std::string attr(const char* name, const std::string& value) {
  return value.empty() ? std::string() : plat::format(" %@=\"%@\"", std::string(name), value);
}

std::string options(const LayerOptions& o) {
  return attr("bbox", o.bbox) + attr("blendmode", o.blendMode) + attr("opacity", o.opacity);
}

// Columns below w / 2 take left: at w = 64 that is columns 0 to 31, and at w = 5 only columns 0
// and 1.
std::shared_ptr<plat::Image> splitImage(int w, int h, plat::RGBA8 left, plat::RGBA8 right) {
  auto image = plat::Image::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, x < w / 2 ? left : right);
  return image;
}

// Copies four bytes in host byte order; the caller keeps at + 4 within s.
uint32_t le32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

void putLe32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

}  // namespace

// If creation fails it returns at once. Otherwise every entry is attempted and the archive is
// closed even after a failed add, with ok only recording that one happened.
bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, const std::string& password) {
  pose::ZipBundle zip;
  if (!zip.CreateZipFile2(path, password)) return false;
  bool ok = true;
  for (const auto& e : entries) ok = zip.addDataToZip(e.data, e.name, e.compression, pose::ZipBundle::Date1980()) && ok;
  return zip.CloseZipFile2() && ok;
}

PoseBuilder::PoseBuilder(std::string version, int width, int height)
    : version_(std::move(version)), width_(width), height_(height) {}

// A repeated name replaces the earlier data in its original position, so two layers sharing a file
// give one entry holding the last data.
void PoseBuilder::addFile(const std::string& name, std::string data) {
  for (auto& f : files_)
    if (f.name == name) {
      f.data = std::move(data);
      return;
    }
  files_.push_back({name, std::move(data)});
}

PoseBuilder& PoseBuilder::bitmapRGBA(const std::string& file, std::string png, const LayerOptions& o) {
  elements_.push_back("<bitmap" + attr("rgba", file) + options(o) + "/>");
  addFile(file, std::move(png));
  return *this;
}

PoseBuilder& PoseBuilder::bitmapRGBWithAlpha(const std::string& rgbFile, std::string rgb, const std::string& alphaFile,
                                             std::string alpha, const LayerOptions& o) {
  elements_.push_back("<bitmap" + attr("rgb", rgbFile) + attr("alpha", alphaFile) + options(o) + "/>");
  addFile(rgbFile, std::move(rgb));
  addFile(alphaFile, std::move(alpha));
  return *this;
}

PoseBuilder& PoseBuilder::bitmapRGB(const std::string& file, std::string rgb, const LayerOptions& o) {
  elements_.push_back("<bitmap" + attr("rgb", file) + options(o) + "/>");
  addFile(file, std::move(rgb));
  return *this;
}

PoseBuilder& PoseBuilder::svgLayer(const std::string& file, std::string svg, const LayerOptions& o) {
  // SVG layers take bbox and opacity only; a blend mode in o is ignored.
  elements_.push_back("<svg" + attr("file", file) + attr("bbox", o.bbox) + attr("opacity", o.opacity) + "/>");
  addFile(file, std::move(svg));
  return *this;
}

PoseBuilder& PoseBuilder::shape(const std::string& file, std::string svg) {
  elements_.push_back("<shape" + attr("file", file) + "/>");
  addFile(file, std::move(svg));
  return *this;
}

PoseBuilder& PoseBuilder::thumb(const std::string& file, std::string picture) {
  elements_.push_back("<thumb" + attr("file", file) + "/>");
  addFile(file, std::move(picture));
  return *this;
}

// Adds no file; empty points are left out as attributes.
PoseBuilder& PoseBuilder::face(const std::string& leftEye, const std::string& rightEye, const std::string& mouth,
                               const std::string& track) {
  elements_.push_back("<face" + attr("lefteye", leftEye) + attr("righteye", rightEye) + attr("mouth", mouth) +
                      attr("track", track) + "/>");
  return *this;
}

// Inserted verbatim with no file, so names it refers to need not exist in the archive.
PoseBuilder& PoseBuilder::rawElement(const std::string& xml) {
  elements_.push_back(xml);
  return *this;
}

PoseBuilder& PoseBuilder::entry(const std::string& name, std::string data) {
  addFile(name, std::move(data));
  return *this;
}

std::string PoseBuilder::config() const {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Example: PoseBuilder("2.0", 640, 960) opens with <gleamrix version="2.0" width="640"
  // height="960">, and each element follows on its own line, indented two spaces.
  xml += plat::format("<gleamrix version=\"%@\" width=\"%d\" height=\"%d\">\n", version_, width_, height_);
  for (const auto& e : elements_) xml += "  " + e + "\n";
  xml += "</gleamrix>\n";
  return xml;
}

std::vector<ArchiveEntry> PoseBuilder::entries() const {
  // pose.cfg always comes first, rendered at this call, followed by the files in the order they
  // were first added.
  std::vector<ArchiveEntry> all{{"pose.cfg", config()}};
  all.insert(all.end(), files_.begin(), files_.end());
  return all;
}

bool PoseBuilder::write(const std::string& path, const std::string& password) const {
  return writeArchive(path, entries(), password);
}

// An archive with a single pose.svg entry and no pose.cfg.
bool writeOutlineArchive(const std::string& path, const std::string& svg, const std::string& password) {
  return writeArchive(path, {{"pose.svg", svg}}, password);
}

std::string solidPNG(int width, int height, plat::RGBA8 color) {
  return splitImage(width, height, color, color)->encodePNG();
}

std::string solidJPEG(int width, int height, plat::RGBA8 color) {
  return splitImage(width, height, color, color)->encodeJPEG(0.95);
}

std::string splitPNG(int width, int height, plat::RGBA8 left, plat::RGBA8 right) {
  return splitImage(width, height, left, right)->encodePNG();
}

std::string splitJPEG(int width, int height, plat::RGBA8 left, plat::RGBA8 right) {
  return splitImage(width, height, left, right)->encodeJPEG(0.95);
}

std::string silhouetteSVG(int width, int height, const std::string& fill) {
  // Coordinates are fractions of the size: for 320 x 480 the head starts at (160.0, 48.0) and the
  // body spans y 192.0 to 456.0.
  double w = width, h = height;
  return plat::format(
      "<?xml version=\"1.0\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
      "  <path fill=\"%@\" d=\"M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f Z "
      "M %.1f %.1f L %.1f %.1f L %.1f %.1f L %.1f %.1f Z\"/>\n"
      "</svg>\n",
      width, height, width, height, fill,
      // head: two curves round the top centre
      w * 0.5, h * 0.1, w * 0.7, h * 0.1, w * 0.7, h * 0.35, w * 0.5, h * 0.35,  //
      w * 0.3, h * 0.35, w * 0.3, h * 0.1, w * 0.5, h * 0.1,                      //
      // body: a trapezoid
      w * 0.35, h * 0.4, w * 0.65, h * 0.4, w * 0.8, h * 0.95, w * 0.2, h * 0.95);
}

std::string manyPathsSVG(int width, int height, int commands) {
  std::string svg = plat::format(
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
      "viewBox=\"0 0 %d %d\">\n",
      width, height, width, height);
  // Paths of 50 commands each: a move, then lines and curves on a ring.
  int done = 0, pathIndex = 0;
  while (done < commands) {
    // Each path takes at most 50 commands, so 120 commands give paths of 50, 50 and 20; zero or
    // fewer commands leave the SVG with no paths.
    int n = std::min(50, commands - done);
    // Centres step by 37 and 61 percent per path, modulo 100, which keeps them between 20 and 79.4
    // percent of the canvas; path 1 sits at x = 0.422 w.
    double cx = width * (0.2 + 0.6 * ((pathIndex * 37) % 100) / 100.0);
    double cy = height * (0.2 + 0.6 * ((pathIndex * 61) % 100) / 100.0);
    double r = std::min(width, height) * 0.15;
    std::string d = plat::format("M %.2f %.2f", cx + r, cy);
    // The move plus n - 1 segments make n commands; the closing Z is not counted.
    for (int i = 1; i < n; ++i) {
      // Odd steps pull in to 0.6 of the radius, and every third step is a curve while the rest are
      // lines.
      double a = 6.283185307 * i / n, rr = r * (i % 2 ? 0.6 : 1.0);
      double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
      if (i % 3 == 0)
        d += plat::format(" C %.2f %.2f %.2f %.2f %.2f %.2f", cx, cy - r * 0.2, x, cy + r * 0.2, x, y);
      else
        d += plat::format(" L %.2f %.2f", x, y);
    }
    svg += plat::format("  <path fill=\"rgb(%d,%d,%d)\" stroke=\"black\" stroke-width=\"2\" d=\"%@ Z\"/>\n",
                        (pathIndex * 53) % 256, (pathIndex * 97) % 256, (pathIndex * 29) % 256, d);
    done += n;
    ++pathIndex;
  }
  return svg + "</svg>\n";
}

namespace {

// Rewrites one 32-bit field of entry `index` in its local header and its
// central-directory record.
std::string patchEntryField(const std::string& archive, size_t index, size_t localOffset, size_t centralOffset,
                            const std::function<uint32_t(uint32_t)>& change) {
  std::string out = archive;
  struct Record {
    uint32_t signature;
    size_t minimum, offset;
  };
  // 30 and 46 are the fixed sizes of a ZIP local header and a central directory record, so each
  // field read stays inside the string.
  for (Record r : {Record{0x04034b50, 30, localOffset}, Record{0x02014b50, 46, centralOffset}}) {
    size_t seen = 0;
    for (size_t at = 0; at + r.minimum <= out.size(); ++at) {
      if (le32(out, at) != r.signature) continue;
      // Matches are counted from the start, and only the one numbered index is changed; with fewer
      // matches, that record type is left unchanged.
      if (seen++ == index) {
        putLe32(out, at + r.offset, change(le32(out, at + r.offset)));
        break;
      }
    }
  }
  return out;
}

}  // namespace

std::string patchDeclaredSize(const std::string& archive, size_t index, uint32_t size) {
  // Offsets 22 and 24 hold the uncompressed size in the local and central records.
  return patchEntryField(archive, index, 22, 24, [size](uint32_t) { return size; });
}

// Offsets 14 and 16 hold the CRC-32 in the local and central records.
std::string corruptDeclaredCrc(const std::string& archive, size_t index) {
  // The low byte only: the high byte doubles as the password check byte.
  return patchEntryField(archive, index, 14, 16, [](uint32_t crc) { return crc ^ 0x5Au; });
}

}  // namespace posegen
