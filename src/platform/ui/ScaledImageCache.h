#pragma once
// Copies of images resampled once (bilinearly) to the whole-pixel sizes they
// are drawn at, so that a sprite drawn scaled frame after frame costs a
// one-to-one nearest blit instead of a bilinear resampling per frame. An
// animated scale visits a few sizes over and over; layers that show the same
// image share its copies. Copies are kept, least recently used first out,
// within a budget of pixels; an entry dies with its image, and is made
// again when the image's pixels were rewritten (a reused preview surface).
// A frame asks for every picture it draws, so a copy is found through an
// index, not a walk of the list; copies of images gone are dropped when a
// new copy is made. Callable from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/gfx/Image.h"

namespace plat {

class ScaledImageCache {
 public:
  explicit ScaledImageCache(size_t pixelBudget = size_t{4} << 20);

  // `image` at `width` x `height` pixels (both positive); null when no
  // surface of that size can be made (the size came from outside and is
  // beyond Cairo's limit or memory). Such a failure is logged once and
  // remembered with the image, so later frames neither retry nor log it.
  std::shared_ptr<Image> scaled(const std::shared_ptr<Image>& image, int width, int height);

  // The process's cache, used by the compositor.
  static ScaledImageCache& shared();

 private:
  struct Entry {
    const Image* key;
    std::weak_ptr<Image> source;
    int width, height;
    uint64_t generation;  // of the image's pixels the copy was made from
    std::shared_ptr<Image> copy;  // null: the copy could not be made
  };
  struct Key {
    const Image* image;
    int width, height;
    bool operator==(const Key&) const = default;
  };
  // The sizes of one picture's copies lie along a line (a breathing sprite
  // grows wide as it grows short), and the image addresses share their low
  // bits: each part is spread over all the bits before they are combined,
  // so a frame's many look-ups each find their copy at the first node.
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  using Entries = std::list<Entry>;
  // Forgets an entry; the next one in the list.
  Entries::iterator drop(Entries::iterator it);

  std::mutex mutex_;
  Entries entries_;  // most recently used first
  std::unordered_map<Key, Entries::iterator, KeyHash> index_;
  size_t pixels_ = 0;
  size_t budget_;
};

}  // namespace plat
