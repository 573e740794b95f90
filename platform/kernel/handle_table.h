// The layer's handles: 16-bit numbers from a table, one table per kind of object.
//
// Numbers start at 32 (callers take any result below 32 for an error code) and 0 is
// null. A freed number goes to the back of a queue and is handed out again only when
// kReuseDelay others have been freed after it, so a stale handle is caught by the
// validity check instead of reaching a new object. Objects are held by pointer, so a
// reference stays valid while the table grows; it ends when the handle is removed.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace w16 {

template <typename T>
class HandleTable {
 public:
  static constexpr size_t kReuseDelay = 1024;

  explicit HandleTable(uint16_t first = 32, uint16_t last = 0xFFFF) : first_(first), last_(last) {}

  // Takes ownership; returns 0 when the table is full.
  HANDLE add(std::unique_ptr<T> object) {
    size_t index;
    if (free_.size() > kReuseDelay || (slots_.size() > size_t(last_ - first_) && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
    } else if (slots_.size() <= size_t(last_ - first_)) {
      index = slots_.size();
      slots_.emplace_back();
    } else {
      return 0;
    }
    slots_[index] = std::move(object);
    ++count_;
    return HANDLE(first_ + index);
  }

  HANDLE add(T value) { return add(std::make_unique<T>(std::move(value))); }

  // Null for 0, a stale number or one outside this table.
  T* get(HANDLE h) const {
    if (h < first_ || h > last_) return nullptr;
    size_t index = h - first_;
    if (index >= slots_.size()) return nullptr;
    return slots_[index].get();
  }

  bool contains(HANDLE h) const { return get(h) != nullptr; }

  // Detaches the object from its number; the caller may keep it alive a little longer.
  std::unique_ptr<T> take(HANDLE h) {
    if (!contains(h)) return nullptr;
    size_t index = h - first_;
    std::unique_ptr<T> object = std::move(slots_[index]);
    free_.push_back(index);
    --count_;
    return object;
  }

  bool remove(HANDLE h) { return take(h) != nullptr; }

  size_t size() const { return count_; }

  // Visits live objects in handle order; fn(HANDLE, T&). Removing inside is allowed.
  template <typename Fn>
  void for_each(Fn&& fn) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (T* object = slots_[i].get()) fn(HANDLE(first_ + i), *object);
  }

 private:
  uint16_t first_;
  uint16_t last_;
  std::vector<std::unique_ptr<T>> slots_;
  std::deque<size_t> free_;
  size_t count_ = 0;
};

}  // namespace w16
