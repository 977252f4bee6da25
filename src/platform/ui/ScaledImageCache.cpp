/*
 * Copies are found through a hash index into a recency list. A hit moves its entry to the front,
 * and a miss or stale entry draws a new bilinear copy at the front. The tail is then evicted until
 * the pixel budget holds. One mutex guards the list, the index and the pixel count.
 */
#include "platform/ui/ScaledImageCache.h"

#include <cairo.h>

#include <iterator>

#include "platform/core/Log.h"

namespace plat {

namespace {

// What an entry holds against the budget; a copy that could not be made holds nothing.
template <typename EntryT>
size_t pixelsOf(const EntryT& e) {
  return e.copy ? static_cast<size_t>(e.width) * static_cast<size_t>(e.height) : 0;
}

// A 64-bit finaliser: every input bit moves about half of the output bits.
uint64_t mixBits(uint64_t v) {
  v ^= v >> 33;
  v *= 0xff51afd7ed558ccdull;
  v ^= v >> 33;
  v *= 0xc4ceb9fe1a85ec53ull;
  v ^= v >> 33;
  return v;
}

}  // namespace

size_t ScaledImageCache::KeyHash::operator()(const Key& k) const {
  // Width goes in the high 32 bits and height in the low. Each is cast through uint32_t so that a
  // negative side does not spread its sign over the other.
  const uint64_t size = (uint64_t(uint32_t(k.width)) << 32) | uint32_t(k.height);
  return size_t(mixBits(reinterpret_cast<uintptr_t>(k.image) ^ mixBits(size)));
}

ScaledImageCache::ScaledImageCache(size_t pixelBudget) : budget_(pixelBudget) {}

ScaledImageCache& ScaledImageCache::shared() {
  static ScaledImageCache cache;
  return cache;
}

// The index key is rebuilt from the entry itself, so the list, the index and the pixel count
// change together.
ScaledImageCache::Entries::iterator ScaledImageCache::drop(Entries::iterator it) {
  pixels_ -= pixelsOf(*it);
  index_.erase(Key{it->key, it->width, it->height});
  return entries_.erase(it);
}

std::shared_ptr<Image> ScaledImageCache::scaled(const std::shared_ptr<Image>& image, int width, int height) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Key key{image.get(), width, height};
  if (auto found = index_.find(key); found != index_.end()) {
    const auto it = found->second;
    // Made for an image since gone (its address came back) or from pixels
    // since rewritten: made again below.
    if (it->source.expired() || (it->copy && it->generation != image->pixelGeneration())) {
      // A failed entry has no copy, so a new pixel generation does not retry it; only its image's
      // death does.
      drop(it);
    } else {
      // Splicing keeps the iterator valid, so the index entry needs no update.
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().copy;
    }
  }
  for (auto it = entries_.begin(); it != entries_.end();) it = it->source.expired() ? drop(it) : std::next(it);
  auto copy = Image::tryCreate(width, height, image->scale());
  if (!copy) {
    logf("ScaledImageCache: a picture of %d x %d cannot be drawn at %d x %d; it is left out", image->width(),
         image->height(), width, height);
    entries_.push_front({image.get(), image, width, height, image->pixelGeneration(), nullptr});
    index_[key] = entries_.begin();
    return nullptr;
  }
  const uint64_t generation = image->pixelGeneration();
  cairo_t* cr = cairo_create(copy->surface());
  cairo_scale(cr, double(width) / image->width(), double(height) / image->height());
  cairo_set_source_surface(cr, image->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy->surface());
  entries_.push_front({image.get(), image, width, height, generation, copy});
  index_[key] = entries_.begin();
  // Eviction runs from the least recently used end but always keeps the newest entry, even one
  // larger than the whole budget.
  pixels_ += pixelsOf(entries_.front());
  while (pixels_ > budget_ && entries_.size() > 1) drop(std::prev(entries_.end()));
  return copy;
}

}  // namespace plat
