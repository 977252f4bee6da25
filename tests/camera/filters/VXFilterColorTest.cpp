/*
 * GL tests that run camera colour filters on seeded small images and on a photo, then compare each
 * GPU result against a CPU reference built with shadeImage and sampleOf, allowing a per-channel
 * difference of 2 (or 3) out of 255. The fixture's run wires the extra maps as pictures on inputs
 * 1 and up, filters the image on input 0 through vxtest::filterImage, then detaches and drops
 * those pictures so the next run starts bare. The last two tests check the order in which inputs
 * get connected, and check that an input nobody connected samples as transparent rather than as
 * whatever texture is bound.
 */
#include <gtest/gtest.h>

#include "camera/UIImageGPU.h"
#include "camera/filters/VXFilterAlphaBlend.h"
#include "camera/filters/VXFilterBlueInk.h"
#include "camera/filters/VXFilterFastglow.h"
#include "camera/filters/VXFilterFresh.h"
#include "camera/filters/VXFilterInk.h"
#include "camera/filters/VXFilterLookup.h"
#include "camera/filters/VXFilterMap.h"
#include "camera/filters/VXFilterMapBlend.h"
#include "camera/filters/VXFilterNormal.h"
#include "camera/filters/VXFilterPoster.h"
#include "camera/filters/VXFilterPosterColor.h"
#include "camera/filters/VXFilterRetro.h"
#include "camera/filters/FilterReference.h"
#include "lookupgen/LookupImage.h"
#include "lookupgen/LookupReference.h"
#include "pix/PixContext.h"
#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

namespace {

using vxtest::Color4;

class VXFilterColorTest : public vxtest::GlTest {
 protected:
  // Decodes a bundled PNG through UIImageGPU. A decode failure is recorded as a non-fatal failure
  // carrying the name and yields null, so the caller's ASSERT_TRUE is what stops the test.
  static std::shared_ptr<pix::PixImage> bundleMap(const std::string& name) {
    auto image = camera::UIImageGPU::decodePngNamed(name);
    EXPECT_TRUE(image) << name;
    return image ? pix::pixImageFromImage(*image) : nullptr;
  }
  // Connects `maps` at inputs 1, 2... then filters `image` through `filter`.
  std::shared_ptr<pix::PixImage> run(const std::shared_ptr<pix::PixFilter>& filter,
                                     const std::shared_ptr<pix::PixImage>& image,
                                     const std::vector<std::shared_ptr<pix::PixImage>>& maps = {}) {
    // Map i goes to input i + 1, leaving input 0 for the image that filterImage feeds. For
    // example, the map blend case sends texture to input 1 and softlight to input 2.
    for (size_t i = 0; i < maps.size(); ++i) {
      auto picture = pix::PixPicture::create(maps[i]);
      picture->addTarget(filter, static_cast<int>(i) + 1);
      // The pictures are held here so they stay alive until the filter has drawn.
      pictures_.push_back(picture);
    }
    auto out = vxtest::filterImage(filter, image);
    // Detaching and clearing after each run keeps one case's maps from staying connected to a
    // filter used later.
    for (auto& picture : pictures_) picture->removeAllTargets();
    pictures_.clear();
    return out;
  }
  // Loads the shared test photo, giving null if loading fails; callers assert on the result.
  static std::shared_ptr<pix::PixImage> coffee() {
    auto photo = plat::Image::load(vxtest::testDataPath("coffee.png"));
    return photo ? pix::pixImageFromImage(**photo) : nullptr;
  }
  // Pictures connected for the run in progress only; run empties it before returning.
  std::vector<std::shared_ptr<pix::PixPicture>> pictures_;
};

// The weights sum to 1, so white maps to 1 and pure green to 0.6. The ink references use this
// value as the horizontal map coordinate.
float lum(const Color4& c) { return 0.3f * c[0] + 0.6f * c[1] + 0.1f * c[2]; }

lookupgen::LookupImage lookupOf(const pix::PixImage& image) {
  // The lookup is built from the map's raw RGBA bytes, and the result is dereferenced unchecked,
  // so every bundled map must be one fromRGBA accepts.
  std::string rgba(reinterpret_cast<const char*>(image.data()), image.bytes().size());
  return *lookupgen::LookupImage::fromRGBA(rgba);
}

TEST_F(VXFilterColorTest, LookupsMatchTheReferenceOnSmallImagesAndOnThePhoto) {
  auto small = vxtest::variedImage(8, 8);
  auto photo = coffee();
  ASSERT_TRUE(photo);
  for (const char* name : {"filter_lookup_fantasy.jpg", "filter_lookup_tulip.jpg", "filter_lookup_lolita.jpg",
                           "filter_lookup_chrome.jpg", "filter_lookup_process.jpg", "filter_lookup_transfer.jpg",
                           "filter_lookup_instant.jpg", "filter_lookup_autumn.jpg", "filter_lookup_morning.jpg"}) {
    auto map = bundleMap(name);
    ASSERT_TRUE(map);
    const auto lookup = lookupOf(*map);
    // The reference ignores the texture coordinate: a lookup depends only on the pixel's own
    // colour.
    auto shade = [&](const Color4& c, float, float) { return lookupgen::applyLookup(lookup, c); };
    auto out = run(std::make_shared<camera::VXFilterLookup>(), small, {map});
    EXPECT_LE(vxtest::maxDifference(*out, *vxtest::shadeImage(*small, shade)), 2) << name;
    // Only these two maps are also checked on the full photo, on top of the 8×8 image.
    if (std::string(name) == "filter_lookup_fantasy.jpg" || std::string(name) == "filter_lookup_autumn.jpg") {
      auto onPhoto = run(std::make_shared<camera::VXFilterLookup>(), photo, {map});
      EXPECT_LE(vxtest::maxDifference(*onPhoto, *vxtest::shadeImage(*photo, shade)), 2) << name << " on the photo";
    }
  }
}

TEST_F(VXFilterColorTest, TheIdentityLookupKeepsColoursAndAPermutingLookupSwapsChannels) {
  auto small = vxtest::variedImage(8, 8);
  // Wraps a lookup's RGBA bytes as a 512×512 pipeline image, which assumes rgba() holds exactly
  // 512·512·4 bytes.
  auto toPix = [](const lookupgen::LookupImage& l) {
    auto image = std::make_shared<pix::PixImage>(512, 512);
    image->bytes() = l.rgba();
    return image;
  };
  auto same = run(std::make_shared<camera::VXFilterLookup>(), small, {toPix(lookupgen::LookupImage::identity())});
  EXPECT_LE(vxtest::maxDifference(*same, *small), 2);
  // Red becomes green, green blue and blue red.
  auto rotate = lookupgen::LookupImage::fromFormula([](const lookupgen::Rgb& c) { return lookupgen::Rgb{c[2], c[0], c[1]}; });
  auto turned = run(std::make_shared<camera::VXFilterLookup>(), small, {toPix(rotate)});
  // Output red takes input blue, green takes red and blue takes green, matching the formula above;
  // alpha passes through.
  auto want = vxtest::shadeImage(*small, [](const Color4& c, float, float) { return Color4{c[2], c[0], c[1], c[3]}; });
  EXPECT_LE(vxtest::maxDifference(*turned, *want), 2);
}

TEST_F(VXFilterColorTest, MapFiltersMatchTheirReferences) {
  auto small = vxtest::variedImage(8, 8);
  auto ink = bundleMap("filter_map_ink.jpg");
  auto film = bundleMap("filter_map_film.jpg");
  auto softlight = bundleMap("filter_blend_softlight.jpg");
  ASSERT_TRUE(ink && film && softlight);
  // An opaque seeded image used as the per-pixel texture input of the two-map blends.
  auto texture = vxtest::variedImage(8, 8, true);
  struct Case {
    const char* name;
    std::shared_ptr<pix::PixFilter> filter;
    std::vector<std::shared_ptr<pix::PixImage>> maps;
    std::function<Color4(const Color4&, float, float)> shade;
  } cases[] = {
      {"normal", std::make_shared<camera::VXFilterNormal>(), {}, [](const Color4& c, float, float) { return c; }},
      {"ink", std::make_shared<camera::VXFilterInk>(), {ink},
       [&](const Color4& c, float, float) {
         // The map is read at horizontal position lum(c) on a fixed row. Alpha is forced to 1, so
         // the ink output is always opaque.
         Color4 m = vxtest::sampleOf(*ink, lum(c), 0.16666f);
         return Color4{m[0], m[1], m[2], 1.0f};
       }},
      {"film ink", std::make_shared<camera::VXFilterInk>(), {film},
       [&](const Color4& c, float, float) {
         Color4 m = vxtest::sampleOf(*film, lum(c), 0.16666f);
         return Color4{m[0], m[1], m[2], 1.0f};
       }},
      {"fresh", std::make_shared<camera::VXFilterFresh>(), {softlight},
       [&](const Color4& c, float, float) {
         const float l = lum(c);
         // Pulls each channel 30% toward luminance. For example, c0 = 1 with l = 0.3 gives 1 +
         // (0.3 − 1)·0.3 = 0.79.
         Color4 d{c[0] + (l - c[0]) * 0.3f, c[1] + (l - c[1]) * 0.3f, c[2] + (l - c[2]) * 0.3f, c[3]};
         // Each channel reads its own channel of the soft-light map, in a fixed column per
         // channel, at the height given by the desaturated value.
         return Color4{vxtest::sampleOf(*softlight, 0.878f, d[0])[0], vxtest::sampleOf(*softlight, 0.965f, d[1])[1],
                       vxtest::sampleOf(*softlight, 0.988f, d[2])[2], c[3]};
       }},
      // A smooth map: the poster map's hard steps leave the comparison to
      // the GPU's sub-texel weights.
      {"poster colour", std::make_shared<camera::VXFilterPosterColor>(), {film},
       [&](const Color4& c, float, float) {
         // Only the red channel picks the position in the map; the whole RGB of that texel becomes
         // the output.
         Color4 m = vxtest::sampleOf(*film, c[0], 0.5f);
         return Color4{m[0], m[1], m[2], c[3]};
       }},
      {"map", std::make_shared<camera::VXFilterMap>(), {film},
       [&](const Color4& c, float, float) {
         // Each channel indexes its own row of the film map (0.16666, 0.5, 0.83333) and keeps only
         // that channel of the texel.
         return Color4{vxtest::sampleOf(*film, c[0], 0.16666f)[0], vxtest::sampleOf(*film, c[1], 0.5f)[1],
                       vxtest::sampleOf(*film, c[2], 0.83333f)[2], c[3]};
       }},
      {"alpha blend", std::make_shared<camera::VXFilterAlphaBlend>(), {small},
       [&](const Color4& c, float u, float v) {
         // The second image is sampled at the same coordinate and mixed in by its alpha. For
         // example, c = 0.2, o = 1 and o alpha 0.5 give 0.6; the input's alpha is kept.
         Color4 o = vxtest::sampleOf(*small, u, v);
         return Color4{c[0] + (o[0] - c[0]) * o[3], c[1] + (o[1] - c[1]) * o[3], c[2] + (o[2] - c[2]) * o[3], c[3]};
       }},
      {"map blend", std::make_shared<camera::VXFilterMapBlend>(), {texture, softlight},
       [&](const Color4& c, float u, float v) {
         // The texture's channel chooses the map column and the image's channel chooses the row.
         Color4 b = vxtest::sampleOf(*texture, u, v);
         return Color4{vxtest::sampleOf(*softlight, b[0], c[0])[0], vxtest::sampleOf(*softlight, b[1], c[1])[1],
                       vxtest::sampleOf(*softlight, b[2], c[2])[2], c[3]};
       }},
      {"retro", std::make_shared<camera::VXFilterRetro>(), {texture, softlight},
       [&](const Color4& c, float u, float v) {
         float t[3] = {0.3588f * c[0] + 0.7044f * c[1] + 0.1368f * c[2], 0.2990f * c[0] + 0.5870f * c[1] + 0.1140f * c[2],
                       0.2392f * c[0] + 0.4696f * c[1] + 0.0912f * c[2]};
         Color4 b = vxtest::sampleOf(*texture, u, v);
         Color4 out{0, 0, 0, c[3]};
         for (int i = 0; i < 3; ++i) {
           float m = vxtest::sampleOf(*softlight, b[i], std::min(t[i], 1.0f))[i];
           // Keeps 30% of the original channel over the map value: m + (c − m)·0.3.
           out[i] = m + (c[i] - m) * 0.3f;
         }
         return out;
       }},
  };
  for (const Case& c : cases) {
    auto out = run(c.filter, small, c.maps);
    ASSERT_TRUE(out) << c.name;
    EXPECT_LE(vxtest::maxDifference(*out, *vxtest::shadeImage(*small, c.shade)), 2) << c.name;
  }
}

TEST_F(VXFilterColorTest, InkOnThePhotoMatchesItsReference) {
  auto photo = coffee();
  auto ink = bundleMap("filter_map_ink.jpg");
  ASSERT_TRUE(photo && ink);
  // The same ink reference as the "ink" case, here over a real photo rather than seeded noise.
  auto out = run(std::make_shared<camera::VXFilterInk>(), photo, {ink});
  auto want = vxtest::shadeImage(*photo, [&](const Color4& c, float, float) {
    Color4 m = vxtest::sampleOf(*ink, lum(c), 0.16666f);
    return Color4{m[0], m[1], m[2], 1.0f};
  });
  EXPECT_LE(vxtest::maxDifference(*out, *want), 2);
}

TEST_F(VXFilterColorTest, GlowKeepsWhiteAndBlackAndTheMapGroupsColourAFlatGrey) {
  auto white = vxtest::solidImage(6, 6, 0xFFFFFFFF);
  auto black = vxtest::solidImage(6, 6, 0x000000FF);
  // Glow must map pure white and pure black to themselves exactly at the centre pixel.
  EXPECT_EQ(vxtest::pixelAt(*run(std::make_shared<camera::VXFilterFastglow>(), white), 3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(vxtest::pixelAt(*run(std::make_shared<camera::VXFilterFastglow>(), black), 3, 3), 0x000000FFu);

  // On a flat picture the blur changes nothing: the map colour of its grey.
  auto flat = vxtest::solidImage(6, 6, 0x8040C0FF);
  // With 0x80, 0x40 and 0xC0 this is (27.2 + 45.7856 + 13.8432) / 255 ≈ 0.3405, the map column the
  // flat colour should read.
  const float grey = (0.2125f * 0x80 + 0.7154f * 0x40 + 0.0721f * 0xC0) / 255.0f;  // the grayscale filter's weights
  for (const char* mapName : {"filter_map_blueink.jpg", "filter_map_poster.jpg"}) {
    std::shared_ptr<pix::PixFilterGroup> group;
    if (std::string(mapName) == "filter_map_poster.jpg") group = std::make_shared<camera::VXFilterPoster>();
    else group = std::make_shared<camera::VXFilterBlueInk>();
    // Each group must have loaded its map picture, or the comparison below would be meaningless.
    ASSERT_TRUE(std::dynamic_pointer_cast<camera::VXFilterMapGroup>(group)->sourcePicture1()) << mapName;
    auto picture = pix::PixPicture::create(flat);
    picture->addTarget(group);
    vxtest::processAndWait(*picture);
    auto out = group->newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
    picture->removeAllTargets();
    Color4 m = vxtest::sampleOf(*bundleMap(mapName), grey, 0.5f);
    const float want[4] = {m[0], m[1], m[2], 1.0f};
    EXPECT_TRUE(vxtest::colorNear(*out, 3, 3, want, 3)) << mapName;
  }
}

TEST_F(VXFilterColorTest, InputsConnectInOrderAndTheCounterWaitsForInputZero) {
  auto filter = std::make_shared<camera::VXFilterAlphaBlend>();
  // Read twice: the counter must not advance until input 0 is connected.
  EXPECT_EQ(filter->nextAvailableTextureIndex(), 0);
  EXPECT_EQ(filter->nextAvailableTextureIndex(), 0) << "no count before input 0 is connected";
  std::vector<std::shared_ptr<pix::PixPicture>> sources;
  for (int i = 0; i < 4; ++i) {
    sources.push_back(pix::PixPicture::create(vxtest::solidImage(2, 2, 0x10203040u + i)));
    // addTarget gets no explicit index here, so the filter assigns indices itself; the next loop
    // checks that source i landed on input i.
    sources.back()->addTarget(filter);
  }
  for (int i = 0; i < 4; ++i) {
    // Texture names are read on the context queue, where their owners live.
    GLuint input = 0, output = 0;
    // Both texture names are read in one synchronous hop onto the context queue, so they are
    // compared on the thread that owns them.
    pix::dispatchSyncOnContextQueue([&] {
      input = filter->inputTexture(i);
      output = sources[i]->textureForOutput();
    });
    EXPECT_EQ(input, output) << "source " << i << " is input " << i;
  }
  for (auto& source : sources) source->removeAllTargets();
}

TEST_F(VXFilterColorTest, AnInputNeverConnectedReadsAsTransparentNotAsAnotherTexture) {
  // An opaque red picture sits on every unit a stray sampler could read.
  auto red = pix::PixPicture::create(vxtest::solidImage(2, 2, 0xFF0000FF));
  // Red is bound on units 0 to 7 of the image-processing context, so an unbound sampler on any of
  // them would pick up red.
  pix::dispatchSyncOnContextQueue([&] {
    pix::PixContext::useImageProcessingContext();
    for (GLenum unit = 0; unit < 8; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, red->textureForOutput());
    }
  });
  auto image = vxtest::solidImage(4, 4, 0x3366CCFF);
  // No map is given, so input 1 is never connected. Sampled as transparent, overlay alpha 0 leaves
  // c unchanged, which is why the exact input colour is expected.
  auto out = run(std::make_shared<camera::VXFilterAlphaBlend>(), image);
  EXPECT_EQ(vxtest::pixelAt(*out, 1, 1), 0x3366CCFFu);
}

}  // namespace
