/*
 * Pure arithmetic for a carousel: it turns scroll offsets into item positions, maps indexes and
 * offsets around a wrapping ring or clamps them to the ends, and times eased scrolls and
 * decelerating flings. It also picks the item slots to load and the order in which to draw the
 * views. Every function reads only a CarouselMetrics and plain numbers, so calls can come in any
 * order and no state is kept between them.
 */
#include "kit/CarouselMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kit::CarouselMath {

int roundIndex(double value) { return static_cast<int>(std::round(value)); }

double itemPosition(const CarouselMetrics& m, double scrollOffset) {
  return m.itemWidth == 0 ? 0.0 : scrollOffset / m.itemWidth;
}

// With wrap, floor division keeps negative indexes in range: with n = 5, index −1 gives −1 − 5 ×
// floor(−0.2) = −1 + 5 = 4.
int clampedIndex(const CarouselMetrics& m, int index) {
  const int n = m.numberOfItems;
  if (m.wrap) {
    if (n == 0) return 0;
    return index - n * static_cast<int>(std::floor(static_cast<double>(index) / n));
  }
  return std::min(std::max(0, index), n - 1);
}

double clampedOffset(const CarouselMetrics& m, double offset) {
  const int n = m.numberOfItems;
  if (m.wrap) {
    const double turn = n * m.itemWidth;
    if (turn == 0) return 0;
    // Floor rather than fmod, so negative offsets also land in 0..turn: with a turn of 500, −100
    // becomes 400.
    return offset - turn * std::floor(offset / turn);
  }
  // Without wrap the upper limit is (n − 1) × itemWidth, the offset at which the last item is
  // centred.
  return std::min(std::max(0.0, offset), m.itemWidth * n - m.itemWidth);
}

int currentItemIndex(const CarouselMetrics& m, double scrollOffset) {
  if (m.itemWidth == 0) return 0;
  return clampedIndex(m, roundIndex(scrollOffset / m.itemWidth));
}

// With n = 5, half is 2; item 4 seen from position 0 gives 4, which is more than 2, so it becomes
// −1. With even n = 4, an offset of exactly ±2 keeps its sign.
double offsetForIndex(const CarouselMetrics& m, int index, double scrollOffset) {
  double offset = index - itemPosition(m, scrollOffset);
  if (m.wrap) {
    const int half = m.numberOfItems / 2;
    if (offset > half) {
      offset -= m.numberOfItems;
    } else if (offset < -half) {
      offset += m.numberOfItems;
    }
  }
  return offset;
}

int minScrollDistance(const CarouselMetrics& m, int fromIndex, int toIndex) {
  const int direct = toIndex - fromIndex;
  if (!m.wrap) return direct;
  // Going the other way round covers the gap below the smaller index plus the gap above the
  // larger. From 1 to 4 with n = 5, direct is 3 and wrapped is −2, so −2 wins. When both are the
  // same length, direct wins because the test is strict.
  int wrapped = std::min(fromIndex, toIndex) + m.numberOfItems - std::max(fromIndex, toIndex);
  if (fromIndex < toIndex) wrapped = -wrapped;
  return std::abs(wrapped) < std::abs(direct) ? wrapped : direct;
}

double minScrollDistanceOffset(const CarouselMetrics& m, double fromOffset, double toOffset) {
  const double direct = toOffset - fromOffset;
  if (!m.wrap) return direct;
  double wrapped = std::min(fromOffset, toOffset) + m.numberOfItems * m.itemWidth - std::max(fromOffset, toOffset);
  if (fromOffset < toOffset) wrapped = -wrapped;
  return std::fabs(wrapped) < std::fabs(direct) ? wrapped : direct;
}

double scrollEndOffset(const CarouselMetrics& m, double startOffset, int count) {
  const double w = m.itemWidth;
  const double position = itemPosition(m, startOffset);
  double end;
  if (count > 0) {
    // A partly scrolled position counts from the item it has passed. From position 2.3, +1 ends at
    // 3w and −1 ends at ceil(2.3) − 1 = 2w, so a scroll never goes more than count items.
    end = w * (std::floor(position) + count);
  } else if (count < 0) {
    end = w * (std::ceil(position) + count);
  } else {
    end = w * std::round(position);
  }
  return m.wrap ? end : clampedOffset(m, end);
}

// The curve is symmetric: 0.25 gives 0.0625 and 0.75 gives 0.9375.
double easeInOut(double t) {
  if (t < 0.5) {
    const double u = 2 * t;
    return 0.5 * u * u * u;
  }
  const double u = 2 * t - 2;
  return 0.5 * u * u * u + 1;
}

double scrollingOffset(double start, double end, double duration, double elapsed) {
  if (duration <= 0) return end;
  // Elapsed time past the duration gives t = 1, so the offset settles exactly on end.
  const double time = std::min(1.0, elapsed / duration);
  return start + (end - start) * easeInOut(time);
}

double decelerationDistance(double velocity, double decelerationRate) {
  // A rate of 1 (or more) would mean no friction: the formula divides by
  // zero there, so such a carousel glides nowhere instead.
  if (velocity == 0 || decelerationRate >= 1) return 0;
  // This comes to v ÷ (60 × (1 − rate)) and keeps the sign of v. For example, 600 pt/s at 0.95
  // gives 600 ÷ 3 = 200 pt.
  return velocity * velocity / (2 * (velocity * 30 * (1 - decelerationRate)));
}

bool shouldDecelerate(const CarouselMetrics& m, double velocity, double decelerationRate) {
  if (m.itemWidth <= 0) return false;
  // A fling glides only when it moves faster than two item widths per second and would travel more
  // than a tenth of an item.
  return std::fabs(velocity) > 2 * m.itemWidth &&
         std::fabs(decelerationDistance(velocity, decelerationRate)) > 0.1 * m.itemWidth;
}

bool shouldScroll(const CarouselMetrics& m, double velocity, double scrollOffset) {
  if (m.itemWidth <= 0) return false;
  return std::fabs(velocity) > 2 * m.itemWidth &&
         std::fabs(scrollOffset / m.itemWidth - currentItemIndex(m, scrollOffset)) > 0.1;
}

double decelerationEndOffset(const CarouselMetrics& m, const Momentum& k, double startOffset, double velocity) {
  const double distance = decelerationDistance(velocity, k.decelerationRate);
  const double w = m.itemWidth;
  double end = startOffset + distance;
  if (k.stopAtItemBoundary && w > 0) {
    // The end is rounded away in the direction of travel. A zero distance floors.
    end = distance > 0 ? w * std::ceil(end / w) : w * std::floor(end / w);
  }
  if (!m.wrap) {
    if (k.bounces) {
      // These limits are the same as minBounceOffset and maxBounceOffset.
      end = std::max(-k.bounceDistance * w, std::min(w * (k.bounceDistance + m.numberOfItems - 1), end));
    } else {
      end = clampedOffset(m, end);
    }
  }
  return end;
}

double decelerationDuration(double startOffset, double endOffset, double velocity) {
  if (velocity == 0) return 0;
  // Under constant deceleration the average speed is |v| ÷ 2. Gliding 200 pt from 600 pt/s takes
  // 200 ÷ 300 ≈ 0.67 s.
  return std::fabs(endOffset - startOffset) / std::fabs(velocity * 0.5);
}

double deceleratingOffset(double startOffset, double velocity, double duration, double elapsed) {
  if (duration <= 0) return startOffset;
  const double time = std::min(duration, elapsed);
  // At elapsed = duration this reaches v × T ÷ 2, which is the distance of the unsnapped glide.
  return startOffset + velocity * time - 0.5 * (velocity / duration) * time * time;
}

double minBounceOffset(const CarouselMetrics& m, double bounceDistance) { return -bounceDistance * m.itemWidth; }

double maxBounceOffset(const CarouselMetrics& m, double bounceDistance) {
  // max(n − 1, 0) keeps the limit at bounceDistance widths even when there are no items.
  return m.itemWidth * (bounceDistance + std::max(m.numberOfItems - 1, 0));
}

double dragFactor(const CarouselMetrics& m, double scrollOffset, bool bounces, double bounceDistance) {
  if (m.wrap || !bounces || m.itemWidth == 0 || bounceDistance <= 0) return 1.0;
  const double past = std::fabs(scrollOffset - clampedOffset(m, scrollOffset)) / m.itemWidth;
  // With bounceDistance 1, half an item past an end gives a factor of 0.5. At a full item past,
  // the finger no longer moves the carousel.
  return 1.0 - std::min(past, bounceDistance) / bounceDistance;
}

std::vector<int> indexesToLoad(const CarouselMetrics& m, int currentIndex, int numberOfVisibleItems,
                               int placeholdersToShow) {
  const int n = m.numberOfItems;
  const int p = placeholdersToShow;
  const int count = std::max(0, std::min(numberOfVisibleItems, n + p));
  int first = currentIndex - numberOfVisibleItems / 2;
  if (!m.wrap) {
    const double lowest = -std::ceil(p / 2.0);
    // Without wrap the window may reach ceil(p ÷ 2) placeholder slots below 0 and about p ÷ 2
    // above n − 1. With n = 10, p = 2, 5 visible and current 0, first goes from −2 to −1, giving
    // slots −1..3.
    const double highest = n + p / 2.0 - count;
    first = static_cast<int>(std::max(lowest, std::min(highest, static_cast<double>(first))));
  }
  std::vector<int> indexes;
  indexes.reserve(count);
  for (int i = 0; i < count; ++i) {
    indexes.push_back(m.wrap ? clampedIndex(m, first + i) : first + i);
  }
  return indexes;
}

double toggleForOffset(double offset) {
  const double clamped = std::clamp(offset, -1.0, 1.0);
  // 0.3 gives −0.3, and 0.8 gives 1 − 0.8 = 0.2; past the halfway point the toggle is measured
  // from the next item. Zero falls to the branch below and gives 0.
  if (offset > 0) return offset <= 0.5 ? -clamped : 1 - clamped;
  return offset > -0.5 ? -clamped : -1 - clamped;
}

double toggledTilt(double x, double toggle) {
  double c = std::clamp(x, -1.0, 1.0);
  // When toggle ≥ 0, items beyond half an item to the left lie flat at −1. The centre band takes
  // −toggle, the next band to the right takes 1 − toggle, and beyond 1.5 the tilt is the clamped
  // x, which is 1. The other branch mirrors this.
  if (toggle >= 0) {
    if (x <= -0.5) {
      c = -1;
    } else if (x <= 0.5) {
      c = -toggle;
    } else if (x <= 1.5) {
      c = 1 - toggle;
    }
  } else {
    if (x > 0.5) {
      c = 1;
    } else if (x > -0.5) {
      c = -toggle;
    } else if (x > -1.5) {
      c = -1 - toggle;
    }
  }
  return c;
}

bool drawsBefore(const DepthKey& a, const DepthKey& b, double currentX) {
  if (a.depth != b.depth) return a.depth < b.depth;
  // On equal depth the view nearer to currentX compares later, so it is drawn on top.
  return std::fabs(a.x - currentX) > std::fabs(b.x - currentX);
}

std::vector<size_t> depthOrder(const std::vector<DepthKey>& keys, double currentX) {
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // stable_sort keeps keys that are equal in both fields in their input order, which iota sets to
  // 0..n−1.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return drawsBefore(keys[a], keys[b], currentX); });
  return order;
}

}  // namespace kit::CarouselMath
