// The speaker's note queue: a bounded ring that one thread fills (the game)
// and one thread empties (the voice), without locks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "platform/sound/music.h"

namespace zantil::platform {

// Notes and rests that can wait at once. The longest pile-up the game makes
// is the low-puzzle bonus: up to 20 rows of 14 notes, one row every 7 frames,
// while a row's notes take about 2.5 times as long to play, so some 150 notes
// wait at its end; a four-row clear queues 105 notes within half a second.
// 512 lets every sweep play in full, even behind one another.
inline constexpr std::size_t kNoteQueueLength = 512;

class NoteQueue {
 public:
  // Producer side. False (nothing stored) when the queue is full.
  bool Push(const SoundEvent& event) {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    std::size_t head = head_.load(std::memory_order_acquire);
    if (tail - head >= kNoteQueueLength) return false;
    slots_[tail % kNoteQueueLength] = event;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Consumer side. False when the queue is empty.
  bool Pop(SoundEvent& event) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    std::size_t tail = tail_.load(std::memory_order_acquire);
    if (head == tail) return false;
    event = slots_[head % kNoteQueueLength];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  std::size_t Size() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }
  bool Empty() const { return Size() == 0; }

 private:
  std::array<SoundEvent, kNoteQueueLength> slots_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};

}  // namespace zantil::platform
