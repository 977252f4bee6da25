#include "platform/ui/ScaledImageCache.h"

#include <cairo.h>

#include "platform/core/Log.h"

namespace plat {

namespace {

// What an entry holds against the budget; a copy that could not be made holds nothing.
template <typename EntryT>
size_t pixelsOf(const EntryT& e) {
  return e.copy ? static_cast<size_t>(e.width) * static_cast<size_t>(e.height) : 0;
}

}  // namespace

ScaledImageCache::ScaledImageCache(size_t pixelBudget) : budget_(pixelBudget) {}

ScaledImageCache& ScaledImageCache::shared() {
  static ScaledImageCache cache;
  return cache;
}

std::shared_ptr<Image> ScaledImageCache::scaled(const std::shared_ptr<Image>& image, int width, int height) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->source.expired()) {  // its image is gone (the address may come back)
      pixels_ -= pixelsOf(*it);
      it = entries_.erase(it);
      continue;
    }
    if (it->key == image.get() && it->width == width && it->height == height) {
      if (it->copy && it->generation != image->pixelGeneration()) {  // made from pixels since rewritten
        pixels_ -= pixelsOf(*it);
        it = entries_.erase(it);
        continue;
      }
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().copy;
    }
    ++it;
  }
  auto copy = Image::tryCreate(width, height, image->scale());
  if (!copy) {
    logf("ScaledImageCache: a picture of %d x %d cannot be drawn at %d x %d; it is left out", image->width(),
         image->height(), width, height);
    entries_.push_front({image.get(), image, width, height, image->pixelGeneration(), nullptr});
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
  pixels_ += pixelsOf(entries_.front());
  while (pixels_ > budget_ && entries_.size() > 1) {
    pixels_ -= pixelsOf(entries_.back());
    entries_.pop_back();
  }
  return copy;
}

}  // namespace plat
