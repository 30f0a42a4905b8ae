#pragma once
// The failure kinds the program raises. Each carries its message and the
// code address it was raised from, which the error report prints when the
// program is already ending.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), address_(__builtin_return_address(0)) {}

  std::string Message() const { return what(); }
  // The kind's name, as the report shows it.
  virtual const char* ClassName() const { return "Exception"; }
  const void* Address() const { return address_; }

 private:
  const void* address_;
};

#define VITRANA_EXCEPTION_KIND(Kind, Base)                   \
  class Kind : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Kind; } \
  }

// A file could not be opened or read ("File not found", "Access denied", ...).
VITRANA_EXCEPTION_KIND(EInOutError, Exception);
// A text is not a valid number.
VITRANA_EXCEPTION_KIND(EConvertError, Exception);
// The platform cannot give what was asked, such as a timer.
VITRANA_EXCEPTION_KIND(EOutOfResources, Exception);
// Its message for a timer given a negative interval.
inline constexpr const char* kNoTimersMessage = "No timers available";
// A picture file could not be opened.
VITRANA_EXCEPTION_KIND(EFOpenError, Exception);
// A picture file is not of the kind its name says.
VITRANA_EXCEPTION_KIND(EInvalidGraphic, Exception);
// The JPEG decoder could not use the data.
VITRANA_EXCEPTION_KIND(EJPEG, Exception);
// A window's stored description is not in the program.
VITRANA_EXCEPTION_KIND(EResNotFound, Exception);
// A window's stored description holds something its reader does not know.
VITRANA_EXCEPTION_KIND(EReadError, Exception);

#undef VITRANA_EXCEPTION_KIND
