/*
 * Turns a caught failure into its kind, message and address, and builds the error report's texts
 * from them without showing or writing anything itself.
 */
#include "runtime/error_report_text.h"

#include <cinttypes>
#include <cstdio>

#include "runtime/exceptions.h"

FailureDescription DescribeFailure(std::exception_ptr failure) {
  try {
    // Rethrowing lets the handlers sort the failure by type; the pointer must not be null.
    // Exception comes first because std::exception, its base, would also catch it.
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message(), e.Address()};
  } catch (const std::exception& e) {
    return {"Exception", e.what(), nullptr};
  } catch (...) {
    return {"Exception", "Unknown failure", nullptr};
  }
}

std::string WithFinalPeriod(const std::string& message) {
  if (message.empty() || message.back() == '.') return message;
  return message + ".";
}

std::string ErrorBoxText(const std::string& message) {
  return message + "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
}

std::string TerminatedReportText(const FailureDescription& failure) {
  char address[32];
  // A failure without an address prints as sixteen zeros.
  std::snprintf(address, sizeof address, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(failure.address));
  std::string text =
      "Exception at " + std::string(address) + ": " + failure.kind + ":\n" + WithFinalPeriod(failure.message);
  if (text.size() > 255) text.resize(255);
  return text;
}
