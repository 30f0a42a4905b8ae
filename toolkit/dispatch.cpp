#include "toolkit/dispatch.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/error_report_text.h"
#include "toolkit/journal_line.h"

namespace {

FailureHandler installedHandler = nullptr;

}  // namespace

void SetFailureHandler(FailureHandler handler) { installedHandler = handler; }

void ReportFailure(std::exception_ptr failure) noexcept {
  try {
    if (installedHandler) {
      installedHandler(failure);
      return;
    }
  } catch (...) {
    failure = std::current_exception();  // the report itself failed
  }
  // No report can be shown: say what happened and end as a failure.
  const FailureDescription description = DescribeFailure(failure);
  std::fprintf(stderr, "%s%s: %s\n", JournalPrefix(JournalPriority::kError).c_str(), description.kind.c_str(),
               description.message.c_str());
  std::exit(EXIT_FAILURE);
}
