#pragma once
// A list that a signal handler may read while another thread changes it.
// Writers serialise on a spin lock; readers take no lock and only hold the
// reader count while they walk. A node removed while anyone reads is parked
// on a free list instead of being freed, and a parked node is reused only
// when nobody reads: a reader that was standing on it when it was removed
// may still be there until the count drops, so reusing it earlier would hand
// that reader another entry's value or links. Nodes come from the general
// allocator, so writers never run at crash time.

#include <atomic>
#include <cstdint>

namespace analytics::crash {

template <typename T>
class AsyncList {
 public:
  struct Node {
    T value;
    std::atomic<Node*> prev{nullptr};
    std::atomic<Node*> next{nullptr};
    Node* parkedNext = nullptr;  // the free list's own link
  };

  AsyncList() = default;
  AsyncList(const AsyncList&) = delete;
  AsyncList& operator=(const AsyncList&) = delete;
  ~AsyncList() { destroy(); }

  void append(const T& value) {
    lock();
    Node* node = takeNode(value);
    Node* tail = tail_.load();
    node->prev.store(tail);
    if (tail) {
      Node* expected = nullptr;
      tail->next.compare_exchange_strong(expected, node);
    } else {
      Node* expected = nullptr;
      head_.compare_exchange_strong(expected, node);
    }
    tail_.store(node);
    unlock();
  }

  void prepend(const T& value) {
    lock();
    Node* node = takeNode(value);
    Node* head = head_.load();
    node->next.store(head);
    if (head) head->prev.store(node);
    head_.compare_exchange_strong(head, node);
    if (!tail_.load()) tail_.store(node);
    unlock();
  }

  // Unlinks `node` when it is in the list. The node is freed, or parked while
  // a reader may stand on it.
  void remove(Node* node) {
    lock();
    Node* found = head_.load();
    while (found && found != node) found = found->next.load();
    if (found) {
      Node* prev = node->prev.load();
      Node* next = node->next.load();
      if (prev) {
        Node* expected = node;
        prev->next.compare_exchange_strong(expected, next);
      } else {
        Node* expected = node;
        head_.compare_exchange_strong(expected, next);
      }
      if (next) next->prev.store(prev);
      else tail_.store(prev);
      if (readers_.load() < 1) {
        delete node;
      } else {
        // The links stay so that a reader on the node can still walk on.
        node->prev.store(nullptr);
        parked_.push(node);
      }
    }
    unlock();
  }

  // Removes the first entry for which `match(value)` holds; false when none.
  template <typename Match>
  bool removeFirst(Match match) {
    setReading(true);
    Node* n = next(nullptr);
    while (n && !match(n->value)) n = next(n);
    setReading(false);
    if (n) remove(n);
    return n != nullptr;
  }

  void setReading(bool reading) {
    if (reading) readers_.fetch_add(1);
    else readers_.fetch_sub(1);
  }

  // The first node, or the one after `node`. Safe in a signal handler.
  Node* next(Node* node) const { return node ? node->next.load() : head_.load(); }

  // Frees every node, listed and parked. No reader may be inside.
  void destroy() {
    lock();
    Node* n = head_.exchange(nullptr);
    tail_.store(nullptr);
    while (n) {
      Node* after = n->next.load();
      delete n;
      n = after;
    }
    while (Node* p = parked_.pop()) delete p;
    unlock();
  }

  std::int32_t readers() const { return readers_.load(); }
  std::size_t parkedCount() const { return parked_.count; }

 private:
  struct Parked {
    Node* first = nullptr;
    std::size_t count = 0;
    void push(Node* n) {
      n->parkedNext = first;
      first = n;
      ++count;
    }
    Node* pop() {
      Node* n = first;
      if (n) {
        first = n->parkedNext;
        n->parkedNext = nullptr;
        --count;
      }
      return n;
    }
  };

  Node* takeNode(const T& value) {
    Node* node = readers_.load() < 1 ? parked_.pop() : nullptr;
    if (!node) node = new Node;
    node->value = value;
    node->prev.store(nullptr);
    node->next.store(nullptr);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return node;
  }

  void lock() {
    while (lock_.test_and_set(std::memory_order_acquire)) {
    }
  }
  void unlock() { lock_.clear(std::memory_order_release); }

  std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
  std::atomic<Node*> head_{nullptr};
  std::atomic<Node*> tail_{nullptr};
  std::atomic<std::int32_t> readers_{0};
  Parked parked_;
};

}  // namespace analytics::crash
