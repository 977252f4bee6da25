// Filters of the library at 1280x720 against FFmpeg's libavfilter doing the
// same job on the same RGBA frames in the same run: Gaussian blur (sigma 2
// and 8: gblur), box blur (radius 4: boxblur), 3x3 median (median), 3x3
// convolution (convolution), colour lookup (lookup image against lut3d with
// the same 64-level cube) and histogram (histogram). Each pass is upload ->
// filter -> read-back on our side and buffer source -> filters -> buffer sink
// on FFmpeg's, with llvmpipe and libavfilter on two threads each. Prints the
// ratio of frames per second per filter.
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "FilterComparison.h"
#include "lookupgen/Looks.h"
#include "pix/PixImage.h"
#include "pix/PixPicture.h"
#include "pix/filters/Pix3x3ConvolutionFilter.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixHistogramFilter.h"
#include "pix/filters/PixLookupFilter.h"
#include "pix/filters/PixMedianFilter.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;

const lookupgen::LookupImage& lookImage() {
  static const auto image = lookupgen::findLook("autumn")->image();
  return image;
}

// The same look as a 64-level cube file for lut3d (red fastest).
std::string cubeFile() {
  static std::string path;
  if (!path.empty()) return path;
  path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/vexlo_bench_autumn.cube";
  FILE* f = fopen(path.c_str(), "w");
  fprintf(f, "LUT_3D_SIZE 64\n");
  for (int b = 0; b < 64; ++b)
    for (int g = 0; g < 64; ++g)
      for (int r = 0; r < 64; ++r) {
        const auto t = lookImage().texel((b % 8) * 64 + r, (b / 8) * 64 + g);
        fprintf(f, "%f %f %f\n", t[0], t[1], t[2]);
      }
  fclose(f);
  return path;
}

// The lookup filter with the look's table as its second input.
filterbench::Stage lookupStage() {
  auto filter = std::make_shared<pix::PixLookupFilter>();
  auto image = std::make_shared<pix::PixImage>(512, 512);
  std::copy(lookImage().rgba().begin(), lookImage().rgba().end(), image->data());
  auto table = pix::PixPicture::create(image);
  table->addTarget(filter, 1);
  table->processImage();
  return {filter, filter, table};
}

std::vector<filterbench::Case> cases() {
  const pix::PixSize full{kWidth, kHeight};
  return {
      {"gaussian_sigma2", [] { return filterbench::stage(std::make_shared<pix::PixGaussianBlurFilter>()); }, full,
       "gblur=sigma=2,format=rgba"},
      {"gaussian_sigma8",
       [] {
         auto f = std::make_shared<pix::PixGaussianBlurFilter>();
         f->setBlurRadiusInPixels(8);
         return filterbench::stage(f);
       },
       full, "gblur=sigma=8,format=rgba"},
      {"box_radius4", [] { return filterbench::stage(std::make_shared<pix::PixBoxBlurFilter>()); }, full,
       "boxblur=luma_radius=4:luma_power=1:chroma_radius=4:chroma_power=1:alpha_radius=4:alpha_power=1,format=rgba"},
      {"median_3x3", [] { return filterbench::stage(std::make_shared<pix::PixMedianFilter>()); }, full, "median=radius=1,format=rgba"},
      {"convolution_3x3",
       [] {
         auto f = std::make_shared<pix::Pix3x3ConvolutionFilter>();
         f->setConvolutionKernel({{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}});
         return filterbench::stage(f);
       },
       full,
       "convolution=0m='0 -1 0 -1 5 -1 0 -1 0':1m='0 -1 0 -1 5 -1 0 -1 0':2m='0 -1 0 -1 5 -1 0 -1 0':"
       "3m='0 0 0 0 1 0 0 0 0',format=rgba"},
      {"lookup", lookupStage, full,
       "lut3d=file=" + cubeFile() + ",format=rgba"},
      {"histogram", [] { return filterbench::stage(std::make_shared<pix::PixHistogramFilter>(pix::PixHistogramRGB)); }, {256, 3},
       "histogram,format=rgba"},
  };
}

}  // namespace

int main(int argc, char** argv) { return filterbench::runComparison(argc, argv, cases()); }
