/*
 * Checks how a PixPicture turns an image into a texture and hands it to its targets. Bad input
 * returns null with a plat::Error rather than aborting. Smoothing pads the texture to powers of
 * two while the reported image size stays real. A pass requested while one is queued is refused. A
 * target added after processing gets the image at once, until removeAllTargets, and pictures wider
 * than 1000 pixels ask their targets to conserve memory.
 */
#include <gtest/gtest.h>

#include "pix/PixFilter.h"
#include "pix/PixPicture.h"
#include "pix/RecordingTarget.h"
#include "platform/store/AtomicFile.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

using namespace pix;

class PixPictureTest : public vxtest::GlTest {};

TEST_F(PixPictureTest, BadImagesGiveErrorsNotAborts) {
  plat::Error error;
  EXPECT_EQ(PixPicture::create(std::make_shared<PixImage>(0, 5), false, &error), nullptr);
  EXPECT_EQ(error.domain(), kPixPictureErrorDomain);
  EXPECT_EQ(error.code(), PixPictureErrorEmptyImage);
  EXPECT_EQ(PixPicture::createWithData("not an image", false, &error), nullptr);
  EXPECT_EQ(error.code(), PixPictureErrorUndecodable);
  // A missing file is reported with the same Undecodable code as bad data.
  EXPECT_EQ(PixPicture::createWithContentsOfFile("/nonexistent/picture.png", false, &error), nullptr);
  EXPECT_EQ(error.code(), PixPictureErrorUndecodable);
  auto ok = PixPicture::createWithContentsOfFile(vxtest::testDataPath("coffee.png"), false, &error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->outputImageSize(), (PixSize{600, 400}));
}

TEST_F(PixPictureTest, SmoothingPadsTheTextureToPowersOfTwo) {
  auto picture = PixPicture::create(vxtest::solidImage(600, 300, 0x204060ff), true);
  // 600x300 rounds up to the next powers of two, 1024x512, while outputImageSize keeps 600x300.
  EXPECT_EQ(picture->textureSize(), (PixSize{1024, 512}));
  EXPECT_EQ(picture->outputImageSize(), (PixSize{600, 300}));
  auto filter = std::make_shared<PixFilter>();
  picture->addTarget(filter);
  vxtest::processAndWait(*picture);
  auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  EXPECT_EQ(vxtest::pixelAt(*out, 300, 150), 0x204060ffu);
}

TEST_F(PixPictureTest, QueuedPassCollapsesRepeatedRequests) {
  auto picture = PixPicture::create(vxtest::solidImage(2, 2, 0xffffffff));
  auto target = std::make_shared<vxtest::RecordingTarget>();
  picture->addTarget(target);
  bool second = true;
  // This block holds the context queue while the thread is joined.
  // processImageWithCompletionHandler must therefore return without waiting for the queue, or the
  // join would never end.
  dispatchSyncOnContextQueue([&] {
    // The context queue is busy: the first pass waits, the second is dropped.
    std::thread([&] {
      EXPECT_TRUE(picture->processImageWithCompletionHandler(nullptr));
      second = picture->processImageWithCompletionHandler(nullptr);
    }).join();
  });
  // An empty synchronous block returns only after the one queued pass has run.
  pix::dispatchSyncOnContextQueue([] {});
  EXPECT_FALSE(second);
  EXPECT_EQ(target->frames, 1);
  // A still picture's frame carries an indefinite time.
  EXPECT_TRUE(target->lastTime.isIndefinite());
  EXPECT_EQ(target->size, (PixSize{2, 2}));
}

TEST_F(PixPictureTest, LateTargetGetsTheImageAtOnce) {
  auto picture = PixPicture::create(vxtest::solidImage(3, 2, 0x10203040));
  auto early = std::make_shared<vxtest::RecordingTarget>();
  picture->addTarget(early);
  vxtest::processAndWait(*picture);
  auto late = std::make_shared<PixFilter>();
  picture->addTarget(late);
  auto out = late->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  ASSERT_TRUE(out);
  EXPECT_EQ(vxtest::pixelAt(*out, 2, 1), 0x10203040u);
  picture->removeAllTargets();
  auto afterReset = std::make_shared<vxtest::RecordingTarget>();
  picture->addTarget(afterReset);
  // After removeAllTargets, a newly added target is not sent the earlier image.
  EXPECT_EQ(afterReset->frames, 0);
}

TEST_F(PixPictureTest, LargePicturesConserveMemoryAfterEachPass) {
  for (int width : {1000, 1001}) {
    auto picture = PixPicture::create(vxtest::solidImage(width, 8, 0xffffffff));
    auto filter = std::make_shared<PixFilter>();
    auto target = std::make_shared<vxtest::RecordingTarget>();
    picture->addTarget(filter);
    filter->addTarget(target);
    vxtest::processAndWait(*picture);
    bool conserved = std::count(target->calls.begin(), target->calls.end(), "conserve") > 0;
    // A width of 1000 does not trigger conserve but 1001 does, so the limit is a width strictly
    // greater than 1000.
    EXPECT_EQ(conserved, width > 1000) << width;
  }
}

TEST_F(PixPictureTest, FilteringAnImageInOneCall) {
  auto filter = std::make_shared<PixFilter>();
  auto result = filter->imageByFilteringImage(vxtest::solidImage(4, 4, 0x11223344));
  ASSERT_TRUE(result);
  EXPECT_EQ(vxtest::pixelAt(*result, 3, 3), 0x11223344u);
}
