/*
 * Turns real time into frame numbers for FrameTimer and gives the local time of day and date.
 * Frame n begins n / hz_ seconds after start_, so lateness in one wait does not add up over later
 * ones.
 */
#include "platform/real_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace zantil::platform {

std::uint64_t FrameTimer::NextFrame(std::uint64_t frame,
                                    std::chrono::steady_clock::time_point* begins) const {
  using Clock = std::chrono::steady_clock;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
  // At 70 Hz and 0.105 seconds, 7.35 is cut to 7 and the next boundary is 8. After frame 4 the
  // answer is 8, skipping 5 to 7; after frame 8 it is 9, so the number always grows.
  const auto reached = static_cast<std::uint64_t>(std::floor(elapsed * hz_)) + 1;
  const std::uint64_t next = std::max(frame + 1, reached);
  *begins = start_ + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(static_cast<double>(next) / hz_));
  return next;
}

std::uint64_t FrameTimer::WaitForNextFrame(std::uint64_t frame) const {
  std::chrono::steady_clock::time_point due;
  const std::uint64_t next = NextFrame(frame, &due);
  std::this_thread::sleep_until(due);
  return next;
}

double LocalSecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

std::string LocalDateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  // tm_mon counts from 0 and tm_year from 1900; the remainders bound each field's width so that
  // the text fits the buffer.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", (local.tm_mon + 1) % 100, local.tm_mday % 100,
                (local.tm_year + 1900) % 10000);
  return text;
}

}  // namespace zantil::platform
