#include "pose/detail/MaskedLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/Assert.h"
#include "pose/detail/SamplePoints.h"

namespace pose::detail {

namespace {

// The library's box kernel: the part of a box of width r centred at 0 that
// a one-pixel cell centred at x covers.
double boxKernel(double x, double r) {
  return std::max(0.0, std::min(std::min(r, 1.0), std::min((r + 1) / 2 - x, (r + 1) / 2 + x)));
}

// A separable convolution along one axis: `taps` weights (16.16, summing to
// one) for each of 2^phaseBits sub-pixel phases.
struct Kernel {
  int taps = 0;
  int phaseBits = 0;
  std::vector<int32_t> weights;
};

Kernel boxFilter(double r) {
  Kernel k;
  k.taps = static_cast<int>(std::ceil(r + 1));
  while (r * (1 << k.phaseBits) <= 128.0) ++k.phaseBits;
  const int phases = 1 << k.phaseBits;
  k.weights.resize(size_t(phases) * size_t(k.taps));
  for (int i = 0; i < phases; ++i) {
    const double frac = (i + 0.5) / phases;
    const double x1 = std::ceil(frac - k.taps / 2.0 - 0.5) - frac + 0.5;  // centre of the left-most cell
    std::vector<double> v(static_cast<size_t>(k.taps));
    double total = 0;
    for (int j = 0; j < k.taps; ++j) total += v[size_t(j)] = boxKernel(x1 + j, r);
    int32_t* w = &k.weights[size_t(i) * size_t(k.taps)];
    int32_t sum = 0;
    for (int j = 0; j < k.taps; ++j) sum += w[j] = static_cast<int32_t>(v[size_t(j)] / total * 65536.0);
    w[k.taps / 2] += 65536 - sum;  // the rounding error goes to the middle
  }
  return k;
}

// Where each target pixel's filter starts and which phase it takes.
struct Footprint {
  int first;
  const int32_t* weights;
};

std::vector<Footprint> footprints(const Kernel& k, const std::vector<int64_t>& points) {
  std::vector<Footprint> out;
  out.reserve(points.size());
  const int shift = 16 - k.phaseBits;
  const int64_t offset = ((int64_t(k.taps) << 16) - 65536) >> 1;
  for (int64_t x : points) {
    x = ((x >> shift) << shift) + ((int64_t(1) << shift) >> 1);  // the middle of its phase
    const int phase = static_cast<int>((x & 0xffff) >> shift);
    out.push_back({static_cast<int>((x - 1 - offset) >> 16), &k.weights[size_t(phase) * size_t(k.taps)]});
  }
  return out;
}

// The mask's coverage per pixel, as the drawing context reads a clip mask:
// its alpha, or its luminance when the whole mask is opaque (grey masks).
// Alpha is read in place; luminance is worked out once per pixel.
class Coverage {
 public:
  explicit Coverage(const plat::Image& mask)
      : data_(mask.data()), stride_(static_cast<size_t>(mask.stride())), width_(mask.width()) {
    const int h = mask.height();
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y) {
      const uint32_t* row = rowAt(y);
      for (int x = 0; x < width_; ++x)
        if ((row[x] >> 24) != 255) {
          opaque = false;
          break;
        }
    }
    if (!opaque) return;
    luminance_.resize(size_t(width_) * size_t(h));
    for (int y = 0; y < h; ++y) {
      const uint32_t* row = rowAt(y);
      for (int x = 0; x < width_; ++x) {
        const uint32_t p = row[x];
        luminance_[size_t(y) * size_t(width_) + size_t(x)] =
            static_cast<uint8_t>((((p >> 16) & 0xff) * 299 + ((p >> 8) & 0xff) * 587 + (p & 0xff) * 114) / 1000);
      }
    }
  }

  // The coverage bytes of row y, `step()` bytes apart.
  const uint8_t* row(int y) const {
    if (!luminance_.empty()) return &luminance_[size_t(y) * size_t(width_)];
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return data_ + size_t(y) * stride_ + 3;  // the alpha byte of the first word
#else
    return data_ + size_t(y) * stride_;
#endif
  }
  size_t step() const { return luminance_.empty() ? 4 : 1; }

 private:
  const uint32_t* rowAt(int y) const { return reinterpret_cast<const uint32_t*>(data_ + size_t(y) * stride_); }
  const uint8_t* data_;
  size_t stride_;
  int width_;
  std::vector<uint8_t> luminance_;
};

// The texels a filter footprint reads, edges padded, for each target pixel.
std::vector<int> footprintTexels(const std::vector<Footprint>& f, int taps, int texels) {
  std::vector<int> out;
  out.reserve(f.size() * size_t(taps));
  for (const auto& one : f)
    for (int j = 0; j < taps; ++j) out.push_back(std::clamp(one.first + j, 0, texels - 1));
  return out;
}

// Nearest texel of each sample point, edges padded.
std::vector<int> nearest(const std::vector<int64_t>& points, int texels) {
  std::vector<int> out;
  out.reserve(points.size());
  for (int64_t x : points) out.push_back(static_cast<int>(std::clamp<int64_t>((x - 1) >> 16, 0, texels - 1)));
  return out;
}

double shrink(int from, int to) { return double(from) / double(to); }

}  // namespace

bool maskedLayerHandles(const plat::Image& color, const plat::Image& mask, int width, int height) {
  if (width < 1 || height < 1) return false;
  for (double f : {shrink(color.width(), width), shrink(color.height(), height), shrink(mask.width(), width),
                   shrink(mask.height(), height)})
    if (!(f >= 1.5 && f <= 16.0)) return false;
  return true;
}

std::shared_ptr<plat::Image> maskedLayer(const plat::Image& color, const plat::Image& mask, int width, int height) {
  VX_ASSERT(maskedLayerHandles(color, mask, width, height), "maskedLayer: sizes it does not draw");
  const int mw = mask.width(), mh = mask.height();
  const Coverage coverage(mask);
  const Kernel kx = boxFilter(shrink(mw, width)), ky = boxFilter(shrink(mh, height));
  const auto fx = footprints(kx, samplePoints(0, width, 0, width, mw, true));
  const auto fy = footprints(ky, samplePoints(0, height, 0, height, mh, false));
  const auto tx = footprintTexels(fx, kx.taps, mw), ty = footprintTexels(fy, ky.taps, mh);
  const auto cx = nearest(samplePoints(0, width, 0, width, color.width(), true), color.width());
  const auto cy = nearest(samplePoints(0, height, 0, height, color.height(), false), color.height());

  const size_t step = coverage.step();
  std::vector<const uint8_t*> maskRows(static_cast<size_t>(ky.taps));
  auto out = plat::Image::tryCreateUncleared(width, height);  // every pixel written below
  if (!out) return nullptr;
  uint8_t* dst = out->mutableData();
  const uint8_t* src = color.data();
  const size_t dstStride = static_cast<size_t>(out->stride()), srcStride = static_cast<size_t>(color.stride());
  for (int y = 0; y < height; ++y) {
    const auto* colorRow = reinterpret_cast<const uint32_t*>(src + size_t(cy[size_t(y)]) * srcStride);
    auto* outRow = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstStride);
    const Footprint& vy = fy[size_t(y)];
    for (int i = 0; i < ky.taps; ++i) maskRows[size_t(i)] = coverage.row(ty[size_t(y) * size_t(ky.taps) + size_t(i)]);
    for (int x = 0; x < width; ++x) {
      const Footprint& vx = fx[size_t(x)];
      int64_t total = 0;
      const int* columns = &tx[size_t(x) * size_t(kx.taps)];
      for (int i = 0; i < ky.taps; ++i) {
        const int64_t wy = vy.weights[i];
        if (wy == 0) continue;
        const uint8_t* cells = maskRows[size_t(i)];
        for (int j = 0; j < kx.taps; ++j)
          total += int64_t(cells[size_t(columns[j]) * step]) * ((wy * vx.weights[j] + 0x8000) >> 16);
      }
      const uint32_t m = static_cast<uint32_t>(std::clamp<int64_t>((total + 0x8000) >> 16, 0, 255));
      // The colour times the mask, each channel rounded.
      const uint32_t c = colorRow[cx[size_t(x)]];
      uint32_t p = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t t = ((c >> shift) & 0xff) * m + 0x80;
        p |= ((t + (t >> 8)) >> 8) << shift;
      }
      outRow[x] = p;
    }
  }
  out->markDirty();
  return out;
}

}  // namespace pose::detail
