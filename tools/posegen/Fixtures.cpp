/*
 * Writes the pose archives that tests and benchmarks read. Most are built with PoseBuilder; others
 * are raw archives, or archives whose bytes are patched afterwards to declare false sizes or
 * checksums. writeFixtures walks a name-to-writer table, runs each writer on folder/name and
 * returns only the names whose writer succeeded. fullPose supplies the shared layer set that many
 * entries extend.
 */
#include "posegen/Fixtures.h"

#include <functional>

#include "platform/store/AtomicFile.h"
#include "posegen/PoseBuilder.h"

namespace posegen {

namespace {

constexpr plat::RGBA8 kRed{255, 0, 0, 255};
constexpr plat::RGBA8 kGreen{0, 255, 0, 255};
constexpr plat::RGBA8 kBlue{0, 0, 255, 255};
constexpr plat::RGBA8 kWhite{255, 255, 255, 255};
constexpr plat::RGBA8 kBlack{0, 0, 0, 255};
constexpr plat::RGBA8 kClear{0, 0, 0, 0};

// Every layer form, shape, thumbnail and face guide.
PoseBuilder fullPose(const std::string& version) {
  // Option strings go into the config verbatim, so values such as "Screen" and opacity "2" appear
  // as given, and empty ones leave their attribute out.
  PoseBuilder b(version, 640, 960);
  b.bitmapRGBA("layers/rgba.png", splitPNG(64, 96, kRed, kClear), {"0 0 640 960", "multiply", "0.9"});
  // An RGB picture with a separate alpha picture, both PNG, in a 64 x 96 box whose corner is the
  // canvas centre.
  b.bitmapRGBWithAlpha("rgb1.png", solidPNG(64, 96, kGreen), "alpha1.png", splitPNG(64, 96, kWhite, kClear),
                       {"320 480 64 96", "", ""});
  b.bitmapRGBWithAlpha("rgb2.jpg", solidJPEG(64, 96, kBlue), "alpha2.jpg", splitJPEG(64, 96, kWhite, kBlack),
                       {"0 480 320 480", "Screen", ""});
  // A 32 x 32 picture given a 64 x 96 box, so the picture's size and its box differ.
  b.bitmapRGB("rgb3.jpg", solidJPEG(32, 32, kWhite), {"0 0 64 96", "", "2"});
  b.svgLayer("outline.svg", silhouetteSVG(640, 960, "#00ff00"), {"0 0 640 960", "", ""});
  b.shape("shape.svg", silhouetteSVG(100, 200, "black"));
  // The face guide adds a config element only, with no archive file.
  b.face("200 300", "440 300", "320 500", "eye");
  return b;
}

using Writer = std::function<bool(const std::string& path)>;

bool writeBytes(const std::string& path, const std::string& bytes) { return plat::writeFileAtomically(path, bytes).ok(); }

// A failed read yields empty bytes, which the patch helpers return unchanged, so the fixture is
// then overwritten with an empty file.
std::string fileBytes(const std::string& path) { return plat::readFile(path).value_or(std::string()); }

}  // namespace

std::string unsupportOutlineSVG() {
  // A ring with an exclamation mark: "this pose needs a newer program".
  return "<?xml version=\"1.0\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"960\" viewBox=\"120 280 400 400\">\n"
         "  <title>Update needed</title>\n"
         "  <circle cx=\"320\" cy=\"480\" r=\"180\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"24\"/>\n"
         "  <path fill=\"#ffffff\" d=\"M 300 360 L 340 360 L 332 520 L 308 520 Z\"/>\n"
         "  <circle cx=\"320\" cy=\"575\" r=\"22\" fill=\"#ffffff\"/>\n"
         "</svg>\n";
}

// The notice is a plain outline archive: a single pose.svg holding the ring, with no pose.cfg.
bool writeUnsupportArchive(const std::string& path, const std::string& password) {
  return writeOutlineArchive(path, unsupportOutlineSVG(), password);
}

bool writeBenchmarkArchive(const std::string& path, const std::string& password, int commands) {
  // The pictures are 640 x 854, 320 x 427 and 160 x 214, so two of the three are smaller than
  // their boxes.
  PoseBuilder b("2.0", 640, 854);
  b.bitmapRGBA("frame.png", splitPNG(640, 854, kRed, kClear), {"0 0 640 854", "normal", ""});
  b.bitmapRGBWithAlpha("light.jpg", solidJPEG(320, 427, kWhite), "light_a.jpg", splitJPEG(320, 427, kWhite, kBlack),
                       {"0 0 640 854", "screen", ""});
  b.bitmapRGB("tint.jpg", solidJPEG(160, 214, kBlue), {"160 214 320 427", "multiply", ""});
  // Only this layer grows with commands; manyPathsSVG splits them into paths of at most 50.
  b.svgLayer("outline.svg", manyPathsSVG(640, 854, commands), {"0 0 640 854", "", ""});
  return b.write(path, password);
}

std::vector<std::string> writeFixtures(const std::string& folder, const std::string& password) {
  // Used only by the two wrong-password fixtures, so a reader given password sees a mismatch
  // unless the caller passed this same string.
  const std::string wrongPassword = "NozLciBbyoLbm4896823";
  // The writers capture the passwords by reference, which holds because the table is run and
  // dropped inside this call.
  std::vector<std::pair<std::string, Writer>> table = {
      {"v1.pgp", [&](auto& p) { return writeOutlineArchive(p, silhouetteSVG(320, 480, "red"), password); }},
      {"v2-full.pgp", [&](auto& p) { return fullPose("2.0").write(p, password); }},
      {"v2-thumb.pgp",
       [&](auto& p) {
         // Adds a 200 x 100 thumbnail, red on the left and blue on the right, to the full pose.
         return fullPose("2.0").thumb("thumb.png", splitPNG(200, 100, kRed, kBlue)).write(p, password);
       }},
      {"v2-one-bitmap.pgp",
       [&](auto& p) {
         // The smallest config-driven pose: one RGBA bitmap and nothing else.
         return PoseBuilder("2.0", 640, 960)
             .bitmapRGBA("a.png", solidPNG(64, 96, kRed), {"0 0 640 960", "", ""})
             .write(p, password);
       }},
      {"v2-svg-only.pgp",
       [&](auto& p) {
         return PoseBuilder("2.0", 640, 960)
             .svgLayer("outline.svg", silhouetteSVG(640, 960, "blue"), {"0 0 640 960", "", ""})
             .write(p, password);
       }},
      {"v2.5.pgp", [&](auto& p) { return fullPose("2.5").write(p, password); }},
      {"v10.0.pgp", [&](auto& p) { return fullPose("10.0").write(p, password); }},
      {"both.pgp",
       [&](auto& p) { return fullPose("2.0").entry("pose.svg", silhouetteSVG(320, 480, "red")).write(p, password); }},
      {"neither.pgp", [&](auto& p) { return writeArchive(p, {{"readme.txt", "no pose here"}}, password); }},
      {"cfg-malformed.pgp",
       [&](auto& p) { return writeArchive(p, {{"pose.cfg", "<gleamrix version=\"2.0\" width=\"640\"><bitmap </gleamrix>"}}, password); }},
      {"cfg-truncated.pgp",
       [&](auto& p) {
         // Cutting to two thirds leaves XML that stops partway; a 900-byte config keeps 600 bytes.
         std::string cfg = fullPose("2.0").config();
         return writeArchive(p, {{"pose.cfg", cfg.substr(0, cfg.size() * 2 / 3)}}, password);
       }},
      {"cfg-zero-size.pgp",
       [&](auto& p) {
         // A zero-sized canvas whose layer box still says 640 x 960, with a face whose track value
         // is "mouth".
         return PoseBuilder("2.0", 0, 0)
             .bitmapRGBA("a.png", solidPNG(4, 4, kRed), {"0 0 640 960", "", ""})
             .face("1 2", "3 4", "5 6", "mouth")
             .write(p, password);
       }},
      {"cfg-short-box.pgp",
       [&](auto& p) {
         // The box has three numbers instead of four, and the face becomes <face lefteye="7"/>
         // because attr drops empty values.
         return PoseBuilder("2.0", 640, 960)
             .bitmapRGBA("a.png", solidPNG(4, 4, kRed), {"1 2 3", "", ""})
             .face("7", "", "", "")
             .write(p, password);
       }},
      {"cfg-escape.pgp",
       [&](auto& p) {
         // Raw elements bypass the builder's file list, so none of these ../ names has an archive
         // entry.
         return PoseBuilder("2.0", 640, 960)
             // Tests put real files at these names next to the unpacking folder.
             .rawElement("<bitmap rgba=\"../secret.png\" bbox=\"0 0 640 960\"/>")
             .rawElement("<svg file=\"../outline.svg\" bbox=\"0 0 640 960\"/>")
             .rawElement("<shape file=\"../shape.svg\"/>")
             .write(p, password);
       }},
      {"thumb-broken.pgp",
       [&](auto& p) { return fullPose("2.0").thumb("thumb.png", "not a picture").write(p, password); }},
      {"escape-dotdot.pgp",
       [&](auto& p) { return writeArchive(p, {{"pose.svg", "<svg/>"}, {"../escaped.txt", "x"}}, password); }},
      {"escape-nested.pgp",
       [&](auto& p) { return writeArchive(p, {{"pose.svg", "<svg/>"}, {"a/../../escaped.txt", "x"}}, password); }},
      {"escape-absolute.pgp",
       [&](auto& p) { return writeArchive(p, {{"pose.svg", "<svg/>"}, {"/tmp/escaped.txt", "x"}}, password); }},
      {"escape-drive.pgp",
       [&](auto& p) { return writeArchive(p, {{"pose.svg", "<svg/>"}, {"C:\\escaped.txt", "x"}}, password); }},
      {"escape-backslash.pgp",
       [&](auto& p) { return writeArchive(p, {{"pose.svg", "<svg/>"}, {"..\\escaped.txt", "x"}}, password); }},
      {"long-name.pgp",
       [&](auto& p) { return writeArchive(p, {{"pose.svg", "<svg/>"}, {std::string(2000, 'n'), "x"}}, password); }},
      {"size-lies-small.pgp",
       [&](auto& p) {
         // Written normally first, then read back and rewritten with entry 0, pose.svg, declaring
         // 10 bytes, fewer than the outline holds.
         if (!writeOutlineArchive(p, silhouetteSVG(320, 480, "red"), password)) return false;
         return writeBytes(p, patchDeclaredSize(fileBytes(p), 0, 10));
       }},
      {"size-lies-large.pgp",
       [&](auto& p) {
         // Same as above, but it declares 5000 bytes, more than the outline holds.
         if (!writeOutlineArchive(p, silhouetteSVG(320, 480, "red"), password)) return false;
         return writeBytes(p, patchDeclaredSize(fileBytes(p), 0, 5000));
       }},
      {"size-huge.pgp",
       [&](auto& p) {
         // A declared size just below the 32-bit limit.
         if (!writeOutlineArchive(p, silhouetteSVG(320, 480, "red"), password)) return false;
         return writeBytes(p, patchDeclaredSize(fileBytes(p), 0, 0xFFFFFFF0u));
       }},
      {"crc-mismatch.pgp",
       [&](auto& p) {
         // A 100000-byte deterministic filler makes the second entry large; that entry's CRC is
         // the one altered.
         std::string big(100000, '\0');
         for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
         if (!writeArchive(p, {{"pose.svg", silhouetteSVG(320, 480, "red")}, {"big.bin", big}}, password))
           return false;
         // Index 1 is the second local header and the second central record found, which is
         // big.bin when entries are stored in the order given.
         return writeBytes(p, corruptDeclaredCrc(fileBytes(p), 1));
       }},
      {"wrong-password-stored.pgp",
       [&](auto& p) {
         // Stored without compression, so reading hits the wrong password with no inflate step;
         // the next fixture writes the same outline with the default compression.
         return writeArchive(p, {{"pose.svg", silhouetteSVG(320, 480, "red"), pose::ZipBundle::Compression::Stored}},
                             wrongPassword);
       }},
      {"wrong-password-deflated.pgp",
       [&](auto& p) { return writeOutlineArchive(p, silhouetteSVG(320, 480, "red"), wrongPassword); }},
      {"empty.pgp", [&](auto& p) { return writeArchive(p, {}, password); }},
      {"truncated.pgp",
       [&](auto& p) {
         // Keeps only the first half of a complete archive, so the records at its tail are cut
         // off.
         if (!fullPose("2.0").write(p, password)) return false;
         std::string bytes = fileBytes(p);
         return writeBytes(p, bytes.substr(0, bytes.size() / 2));
       }},
      {"not-a-zip.pgp", [&](auto& p) { return writeBytes(p, "<gleamrix version=\"2.0\"/>\n"); }},
      {"pose_unsupport.pgp", [&](auto& p) { return writeUnsupportArchive(p, password); }},
  };
  // A failed writer drops only its own name and later writers still run, so callers find failures
  // by comparing this list with the names they expect.
  std::vector<std::string> names;
  for (auto& [name, write] : table) {
    std::string path = folder + "/" + name;
    if (write(path)) names.push_back(name);
  }
  return names;
}

}  // namespace posegen
