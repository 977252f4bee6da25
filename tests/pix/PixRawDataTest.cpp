/*
 * Moves pixels between memory, textures and the filter chain. PixRawDataInput uploads bytes that
 * show up with its next processData. PixRawDataOutput renders them back as RGBA or BGRA bytes and
 * answers colour lookups with y counted from the bottom row. PixTextureInput wraps an existing
 * texture, and a PixTextureOutput reports each frame's texture to its delegate.
 */
#include <gtest/gtest.h>

#include "pix/PixFilter.h"
#include "pix/PixRawDataInput.h"
#include "pix/PixRawDataOutput.h"
#include "pix/PixTextureInput.h"
#include "pix/PixTextureOutput.h"
#include "support/GlTestHarness.h"

using namespace pix;

class PixRawDataTest : public vxtest::GlTest {};

TEST_F(PixRawDataTest, BytesInBytesOut) {
  // BGRA bytes of a 2 x 2 picture: rows top to bottom.
  const uint8_t bgra[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  auto input = std::make_shared<PixRawDataInput>(bgra, PixSize{2, 2});
  for (bool bgraOut : {false, true}) {
    auto output = std::make_shared<PixRawDataOutput>(PixSize{2, 2}, bgraOut);
    int frames = 0;
    // Counts frames announced to the output. The empty synchronous dispatch after processData
    // waits for the render before anything is read.
    output->setNewFrameAvailableBlock([&] { ++frames; });
    input->addTarget(output);
    input->processData();
    dispatchSyncOnContextQueue([] {});
    EXPECT_EQ(frames, 1);
    const uint8_t* bytes = output->rawBytesForImage();
    // Only the byte order differs: the first and third bytes swap between the BGRA and RGBA
    // layouts.
    const uint8_t wantFirst[4] = {bgraOut ? uint8_t(0) : uint8_t(255), 0, bgraOut ? uint8_t(255) : uint8_t(0), 255};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(wantFirst, wantFirst + 4)) << bgraOut;
    // (x, y) with y measured from the bottom row: (0, 2) is the top-left pixel.
    PixColorBytes red = output->colorAtLocation({0, 2});
    EXPECT_EQ(red.red, 255);
    EXPECT_EQ(red.blue, 0);
    // x = -5 is clamped into the image, so this reads the pixel at (0, 0).
    PixColorBytes clamped = output->colorAtLocation({-5, 0});
    EXPECT_EQ(clamped.blue, 255);  // bottom-left: blue
    // One render per frame: bytes given to the input show with its next frame only.
    const uint8_t gray[16] = {9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255};
    input->updateDataFromBytes(gray, PixSize{2, 2});
    EXPECT_EQ(output->colorAtLocation({0, 2}).red, 255);
    input->processData();
    dispatchSyncOnContextQueue([] {});
    EXPECT_EQ(output->colorAtLocation({0, 2}).red, 9);
    // Restores the original bytes and detaches the output, so the next loop pass starts from the
    // same picture with only its new output attached.
    input->updateDataFromBytes(bgra, PixSize{2, 2});
    input->removeTarget(output);
  }
}

TEST_F(PixRawDataTest, ResizedOutputRebuildsItsTarget) {
  const uint8_t bgra[16] = {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255};
  auto input = std::make_shared<PixRawDataInput>(bgra, PixSize{2, 2});
  auto output = std::make_shared<PixRawDataOutput>(PixSize{2, 2}, false);
  input->addTarget(output);
  input->processData();
  dispatchSyncOnContextQueue([] {});
  // Reads once at 2x2, so the output has already rendered at that size before it is resized.
  output->rawBytesForImage();
  output->setImageSize({4, 4});
  const uint8_t* bytes = output->rawBytesForImage();
  // Index 15 * 4 is the first byte of the last of 16 pixels, so the data fills the whole 4x4
  // image. Each row is 4 pixels x 4 bytes = 16.
  EXPECT_EQ(bytes[15 * 4 + 0], 30);
  EXPECT_EQ(output->bytesPerRowInOutput(), 16u);
}

TEST_F(PixRawDataTest, TextureInAndOut) {
  auto picture = PixPicture::create(vxtest::solidImage(2, 2, 0x336699ff));
  struct Delegate : PixTextureOutputDelegate {
    GLuint seen = 0;
    void newFrameReadyFromTextureOutput(PixTextureOutput* output) override { seen = output->texture(); }
  };
  auto delegate = std::make_shared<Delegate>();
  auto textureOutput = std::make_shared<PixTextureOutput>();
  textureOutput->setDelegate(delegate);
  auto filter = std::make_shared<PixFilter>();
  auto textureInput = std::make_shared<PixTextureInput>(picture->outputTexture(), PixSize{2, 2});
  textureInput->addTarget(filter);
  filter->addTarget(textureOutput);
  textureInput->processTextureWithFrameTime(plat::MediaTime::make(3, 30));
  dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(delegate->seen, filter->outputTexture());
  auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  EXPECT_EQ(vxtest::pixelAt(*out, 0, 0), 0x336699ffu);
  // Dropping the texture input leaves the picture's texture alive. glIsTexture is checked on the
  // context queue with the processing context current.
  textureInput.reset();
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    EXPECT_TRUE(glIsTexture(picture->outputTexture()));  // not deleted by the texture input
  });
}
