#pragma once

#include <string>

#include "runtime/exceptions.h"

// The message for a failed open, read or close with the system's error
// number. The message never names the file.
std::string IoErrorMessage(int errnum);

// Raises EInOutError with the message for the error number.
[[noreturn]] void RaiseIoError(int errnum);
