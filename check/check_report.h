#pragma once
// The checker's two ways of telling its findings: lines for people, printed
// as they come, and one JSON document for scripts, printed at the end.

#include <iosfwd>
#include <memory>

#include "check/folder_check.h"

std::unique_ptr<CheckReport> MakeTextReport(std::ostream& out);
std::unique_ptr<CheckReport> MakeJsonReport(std::ostream& out, const CheckOptions& options);
