#include "platform/ui/ScaledImageCache.h"

#include <cairo.h>

namespace plat {

ScaledImageCache::ScaledImageCache(size_t pixelBudget) : budget_(pixelBudget) {}

ScaledImageCache& ScaledImageCache::shared() {
  static ScaledImageCache cache;
  return cache;
}

std::shared_ptr<Image> ScaledImageCache::scaled(const std::shared_ptr<Image>& image, int width, int height) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->source.expired()) {  // its image is gone (the address may come back)
      pixels_ -= static_cast<size_t>(it->width) * static_cast<size_t>(it->height);
      it = entries_.erase(it);
      continue;
    }
    if (it->key == image.get() && it->width == width && it->height == height) {
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().copy;
    }
    ++it;
  }
  auto copy = Image::create(width, height, image->scale());
  cairo_t* cr = cairo_create(copy->surface());
  cairo_scale(cr, double(width) / image->width(), double(height) / image->height());
  cairo_set_source_surface(cr, image->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy->surface());
  entries_.push_front({image.get(), image, width, height, copy});
  pixels_ += static_cast<size_t>(width) * static_cast<size_t>(height);
  while (pixels_ > budget_ && entries_.size() > 1) {
    pixels_ -= static_cast<size_t>(entries_.back().width) * static_cast<size_t>(entries_.back().height);
    entries_.pop_back();
  }
  return copy;
}

}  // namespace plat
