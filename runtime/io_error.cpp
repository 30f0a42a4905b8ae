/*
 * Maps system error numbers to fixed message texts and raises them as EInOutError.
 */
#include "runtime/io_error.h"

#include <cerrno>
#include <cstdio>

std::string IoErrorMessage(int errnum) {
  switch (errnum) {
    case ENOENT:
      return "File not found";
    case EACCES:
    case EPERM:
    // OpenForReadingAt also reports pipes and devices as EISDIR, so they end up here.
    case EISDIR:
    case ENOTDIR:
      return "Access denied";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EIO:
      return "Disk Full";
    default: {
      char text[48];
      // Pads to three digits, so 22 reads "022".
      std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", errnum);
      return text;
    }
  }
}

void RaiseIoError(int errnum) { throw EInOutError(IoErrorMessage(errnum)); }
