#pragma once
// Waiting for what a test expects to see: the condition is polled until it
// holds or the deadline passes; never a fixed sleep.

#include <chrono>
#include <optional>
#include <thread>
#include <type_traits>

namespace e2e {

// Generous on purpose: a deadline only costs time when a test fails.
inline constexpr std::chrono::milliseconds kPatience{10000};

// True as soon as condition() is; false when it still is not at the deadline.
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds deadline = kPatience,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(poll);
  }
}

// The first value probe() yields (it returns an optional), or nullopt at the
// deadline.
template <class Probe>
auto WaitFor(Probe&& probe, std::chrono::milliseconds deadline = kPatience,
             std::chrono::milliseconds poll = std::chrono::milliseconds(10)) -> std::invoke_result_t<Probe&> {
  std::invoke_result_t<Probe&> result;
  WaitUntil([&] { return (result = probe()).has_value(); }, deadline, poll);
  return result;
}

}  // namespace e2e
