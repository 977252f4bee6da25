#pragma once
// The process-wide concurrent queues, one per priority. Blocks run on a small
// pool of worker threads in no fixed order.

#include <functional>

namespace plat {

enum class QueuePriority : int { High = 2, Default = 0, Low = -1, Background = -2 };

class GlobalQueue {
 public:
  using Block = std::function<void()>;
  static GlobalQueue& get(QueuePriority priority = QueuePriority::Default);
  void async(Block block);
  // Blocks the caller until `block` has run on a worker.
  void sync(const Block& block);

 private:
  struct Pool;
  explicit GlobalQueue(int threads);
  Pool* pool_;
};

}  // namespace plat
