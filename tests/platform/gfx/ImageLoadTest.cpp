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
#include "support/AddressSpaceLimit.h"
#include "support/TestEnvironment.h"

using plat::Image;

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
