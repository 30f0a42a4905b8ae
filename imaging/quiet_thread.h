#pragma once
// A helper thread that takes no signals: they stay with the program's own
// thread, whatever the helper is doing when one comes.

#include <signal.h>

#include <thread>
#include <utility>

namespace imaging {

// Raises std::system_error when no thread can be started.
template <class Work>
std::thread StartQuietThread(Work&& work) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  try {
    std::thread thread(std::forward<Work>(work));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace imaging
