#pragma once
// What changed in the layer trees since the window host last composed a
// frame: either something that may move or reshape what is shown (the whole
// frame is redrawn) or only new pixels in some layers' contents at the same
// place (only their rectangles are redrawn). Layers report here from their
// setters; the window host reads and clears it once per pass. Main thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class Layer;

class LayerDamage {
 public:
  // The process's record, which every layer reports to.
  static LayerDamage& shared();

  void invalidateAll() {
    whole_ = true;
    ++generation_;
  }
  // New pixels in `layer`'s contents or drawn content, its geometry unchanged.
  void invalidateContents(const Layer& layer);

  bool isClean() const { return !whole_ && contents_.empty(); }
  bool wholeFrame() const { return whole_; }
  // The layers whose contents changed (alive or not), each once.
  const std::vector<std::weak_ptr<const Layer>>& damagedContents() const { return contents_; }
  // Counts every report: a cheap "anything since?" for callers that keep it.
  uint64_t generation() const { return generation_; }
  void clear();

 private:
  bool whole_ = false;
  uint64_t generation_ = 0;
  std::vector<std::weak_ptr<const Layer>> contents_;
};

}  // namespace plat
