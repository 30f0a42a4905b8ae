#pragma once
// The one way from GTK or GLib into our code: runs a piece of the program
// and hands any failure to the failure handler, so no C++ exception ever
// crosses a C frame.

#include <exception>

// Where failures go: the application installs its error report here.
using FailureHandler = void (*)(std::exception_ptr failure);
// nullptr removes the handler.
void SetFailureHandler(FailureHandler handler);

// Hands the failure to the handler. With none, or when the handler fails
// itself, the failure is written to standard error and the process ends
// with status 1.
void ReportFailure(std::exception_ptr failure) noexcept;

template <class Work>
void Dispatch(Work&& work) noexcept {
  try {
    work();
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}
