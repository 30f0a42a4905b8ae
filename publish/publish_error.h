#pragma once
// Every failure of a publish: one message that says what could not be done
// and why, for the admin to read.

#include <stdexcept>
#include <string>

namespace publish {

class PublishError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<what>: <the system's text for errno>"
[[noreturn]] void ThrowSystemError(const std::string& what, int error);

}  // namespace publish
