#pragma once
// The one way from GTK or GLib into our code: runs a piece of the program
// and hands any failure to the application's error report, so no C++
// exception ever crosses a C frame.

#include <exception>

void ReportFailure(std::exception_ptr failure) noexcept;

template <class Work>
void Dispatch(Work&& work) noexcept {
  try {
    work();
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}
