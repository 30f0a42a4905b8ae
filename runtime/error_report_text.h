#pragma once
// The texts of the standard error report.

#include <exception>
#include <string>

// What the report says about a failure.
struct FailureDescription {
  std::string kind;     // "EInOutError"; "Exception" for a failure not of ours
  std::string message;  // as raised
  const void* address = nullptr;
};
FailureDescription DescribeFailure(std::exception_ptr failure);

// The message with a "." appended, unless it is empty or ends with one.
std::string WithFinalPeriod(const std::string& message);
// The text of the error box for a message (already ending with its ".").
std::string ErrorBoxText(const std::string& message);
// The text written to standard output for a failure after termination was
// requested, cut to 255 bytes.
std::string TerminatedReportText(const FailureDescription& failure);
