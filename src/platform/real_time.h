// Real time for the displays that show a run as it happens (the window and
// the terminal): frame boundaries on the steady clock, the time of day.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zantil::platform {

class FrameTimer {
 public:
  explicit FrameTimer(double hz) : hz_(hz) {}
  // Frame 0 begins now.
  void Start() { start_ = std::chrono::steady_clock::now(); }
  // Sleeps until the retrace after `frame` and returns the frame that begins
  // then; a late program skips to the next frame boundary, as the hardware
  // would.
  std::uint64_t WaitForNextFrame(std::uint64_t frame) const;
  // The frame that WaitForNextFrame would return, and when it begins,
  // without sleeping.
  std::uint64_t NextFrame(std::uint64_t frame, std::chrono::steady_clock::time_point* begins) const;

 private:
  double hz_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Seconds since local midnight, with the fraction.
double LocalSecondsSinceMidnight();
// Today's local date as MM-DD-YYYY.
std::string LocalDateText();

}  // namespace zantil::platform
