// Image::load opens a file and holds it to the budget before reading it
// whole: what is not a regular file, is too large, or does not start as a
// PNG or a JPEG is refused without a read past its first bytes, in words a
// person reads, and the log names the path.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "PictureFixtures.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/detail/PictureFile.h"
#include "platform/store/RegularFile.h"
#include "support/AddressSpaceLimit.h"
#include "support/TestEnvironment.h"

using plat::Image;
using vxtest::JpegForm;

namespace {

// Read whole, /dev/zero and the large sparse file would fill any memory
// and the pipe would wait for a writer for ever: each case runs in a child
// under 300 MB of address space and an alarm, so such a fault fails here in
// seconds.
TEST(ImageLoad, WhatIsNoPictureFileIsRefusedBeforeItIsRead) {
  vxtest::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder.png").c_str(), 0700), 0);
  {
    const int fd = open(dir.file("huge.jpg").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{3} << 30), 0) << "a sparse file takes no space";
    ASSERT_EQ(pwrite(fd, "\xff\xd8\xff\xe0", 4, 0), 4);
    close(fd);
  }
  std::ofstream(dir.file("empty.png")).flush();
  std::ofstream(dir.file("text.png")) << "hello, this is not a picture";
  const struct {
    std::string path, sentence;
  } cases[] = {
      {"/dev/zero", "The path names a device, not a file."},
      {dir.file("pipe.png"), "The path names a pipe, not a file."},
      {dir.file("folder.png"), "The path names a folder, not a file."},
      {dir.file("huge.jpg"), "The file is 3.0 GB, larger than the 256 MB a picture file may be."},
      {dir.file("empty.png"), "The file is empty."},
      {dir.file("text.png"), "The file is not a PNG or JPEG picture."},
      {dir.file("missing.png"), "The file cannot be opened: No such file or directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(vxtest::runWithinAddressSpace(size_t{300} << 20, [&] {
      alarm(5);
      plat::LogCapture log;
      auto image = Image::load(c.path);
      return !image && image.error().localizedDescription() == c.sentence &&
             log.contains("Image: " + c.path + ": " + c.sentence);
    }));
  }
}

// A file is held to the size cap as it is read, not only by the size it
// gave when it was opened: one that grew past the cap since (from nothing,
// or from less than a signature) is refused having read the cap and one
// byte. The cap is the one Image::load passes, made small here; what the
// read left unread shows how far it went.
TEST(ImageLoad, AFileThatGrowsPastTheCapIsReadOnlyToTheCap) {
  constexpr uint64_t kCap = 4096;
  constexpr size_t kGrownTo = 64 * 1024;
  for (size_t sizeAtOpening : {size_t{0}, size_t{5}}) {
    SCOPED_TRACE("size at the opening " + std::to_string(sizeAtOpening));
    vxtest::TempDir dir;
    const std::string path = dir.file("growing.png");
    std::string contents(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(kGrownTo - 8, 'x'));
    std::ofstream(path, std::ios::binary) << contents.substr(0, sizeAtOpening);
    auto file = plat::RegularFile::open(path);
    ASSERT_TRUE(file) << file.error().description();
    ASSERT_EQ(file->size(), sizeAtOpening);
    std::ofstream(path, std::ios::binary | std::ios::app) << contents.substr(sizeAtOpening);
    auto bytes = plat::detail::readPictureFile(*file, kCap);
    ASSERT_FALSE(bytes) << "read " << bytes->size() << " bytes";
    EXPECT_EQ(bytes.error().localizedDescription(), "The file is larger than the 4096 bytes a picture file may be.");
    std::string unread;
    ASSERT_TRUE(file->readInto(kGrownTo, unread));
    EXPECT_EQ(kGrownTo - unread.size(), kCap + 1) << "bytes read";
  }
}

// The first bytes are checked before the rest is read: a large file that
// is no picture costs a read of its signature, nothing more.
TEST(ImageLoad, ALargeFileThatIsNoPictureIsReadOnlyToItsSignature) {
  constexpr off_t kSize = off_t{200} << 20;
  vxtest::TempDir dir;
  const std::string path = dir.file("zeros.png");
  {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kSize), 0) << "a sparse file takes no space";
    const std::string start = std::string(plat::detail::kPictureSignatureBytes, '#') + "past the signature";
    ASSERT_EQ(pwrite(fd, start.data(), start.size(), 0), ssize_t(start.size()));
    close(fd);
  }
  auto file = plat::RegularFile::open(path);
  ASSERT_TRUE(file) << file.error().description();
  auto bytes = plat::detail::readPictureFile(*file, Image::kMaxFileBytes);
  ASSERT_FALSE(bytes) << "read " << bytes->size() << " bytes";
  EXPECT_EQ(bytes.error().localizedDescription(), "The file is not a PNG or JPEG picture.");
  // What follows the signature is still to be read.
  std::string next;
  ASSERT_TRUE(file->readInto(18, next));
  EXPECT_EQ(next, "past the signature") << "the read went past the signature";
}

// Each refusal says what is wrong in words that hold: sizes just past the
// cap never read as the cap itself, a JPEG whose height follows its scan is
// a kind this program does not read, and a PNG pixel past its palette is
// damage, named in the log.
TEST(ImageLoad, RefusalsSayWhatIsWrong) {
  vxtest::TempDir dir;
  auto sparseJpeg = [&](const std::string& name, off_t size) {
    const int fd = open(dir.file(name).c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, "\xff\xd8\xff\xe0", 4, 0), 4);
    close(fd);
  };
  constexpr off_t kCap = off_t{256} << 20;
  sparseJpeg("cap and a byte.jpg", kCap + 1);
  sparseJpeg("cap and 300 KB.jpg", kCap + 300 * 1024);
  sparseJpeg("300 MB.jpg", off_t{300} << 20);
  std::ofstream(dir.file("height after scan.jpg"), std::ios::binary)
      << vxtest::jpegWithHeightAfterScan(vxtest::makeJpeg(JpegForm::Baseline, 32, 32).bytes);
  vxtest::PngFixture pastPalette;
  pastPalette.colour = vxtest::PngColour::Palette;
  pastPalette.depth = 4;
  pastPalette.paletteColours = 5;
  pastPalette.lastPixelPastPalette = true;
  pastPalette.width = pastPalette.height = 16;
  std::ofstream(dir.file("past its palette.png"), std::ios::binary) << vxtest::makePng(pastPalette).bytes;
  const struct {
    std::string name, sentence, logged;
  } cases[] = {
      {"cap and a byte.jpg", "The file is 268435457 bytes, larger than the 268435456 bytes a picture file may be.", ""},
      {"cap and 300 KB.jpg", "The file is 256.3 MB, larger than the 256.0 MB a picture file may be.", ""},
      {"300 MB.jpg", "The file is 300 MB, larger than the 256 MB a picture file may be.", ""},
      {"height after scan.jpg", "The picture is a kind of JPEG this program does not read.",
       "JPEG: Empty JPEG image (DNL not supported)"},
      {"past its palette.png", "The picture's data is damaged.",
       "PNG: a pixel's palette index 5 is past the palette's 5 colours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    plat::LogCapture log;
    auto image = Image::load(path);
    ASSERT_FALSE(image) << "shown";
    EXPECT_EQ(image.error().localizedDescription(), c.sentence);
    EXPECT_TRUE(log.contains("Image: " + path + ": " + c.sentence));
    if (!c.logged.empty()) {
      EXPECT_TRUE(log.contains("Image: " + path + ": " + c.logged));
    }
  }
  // Short palettes whose pixels all name a colour show as written.
  pastPalette.lastPixelPastPalette = false;
  const auto within = vxtest::makePng(pastPalette);
  auto image = Image::decode(within.bytes);
  ASSERT_TRUE(image) << image.error().description();
  EXPECT_EQ((*image)->rgbaBytes(), std::string(within.rgba.begin(), within.rgba.end()));
}

// A decoder's warning about a file names it: a photo missing only its end
// marker is shown whole, and the log says which file and what was missing.
TEST(ImageLoad, AWarningNamesTheFile) {
  vxtest::TempDir dir;
  const std::string path = dir.file("no end marker.jpg");
  const std::string jpeg = vxtest::makeJpeg(vxtest::JpegForm::Baseline, 32, 32).bytes;
  std::ofstream(path, std::ios::binary) << jpeg.substr(0, jpeg.size() - 2);
  plat::LogCapture log;
  auto image = Image::load(path);
  ASSERT_TRUE(image) << image.error().description();
  EXPECT_TRUE(log.contains("Image: " + path + ": JPEG: Premature end of JPEG file"));
}

}  // namespace
