#pragma once
// A serial queue of blocks without a thread of its own: blocks run one at a
// time, in order, on the process's global queue. Unlike a `SerialQueue` it
// may be released from inside one of its own blocks (an operation whose last
// owner is the block that reports its end), so each operation and each
// operation queue can afford one.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httpop::detail {

class SerialBlockQueue : public std::enable_shared_from_this<SerialBlockQueue> {
 public:
  using Block = std::function<void()>;
  static std::shared_ptr<SerialBlockQueue> create(std::string label);

  const std::string& label() const { return label_; }
  // True inside a block of this queue.
  bool isCurrent() const;
  void async(Block block);
  // Waits until `block` has run; runs it at once when called from this queue.
  void sync(const Block& block);

 private:
  explicit SerialBlockQueue(std::string label) : label_(std::move(label)) {}
  void drain();
  std::string label_;
  std::mutex mutex_;
  std::deque<Block> blocks_;
  bool draining_ = false;
};

}  // namespace httpop::detail
