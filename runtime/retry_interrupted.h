#pragma once
// A system call that a signal cut short is made again: a signal handler of
// a library must not turn into a failed open or read.

#include <cerrno>

// The call's result, repeated while it fails with EINTR.
template <class Call>
auto RetryInterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}
