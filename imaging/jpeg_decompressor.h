#pragma once
// A libjpeg decompressor whose failures come back to the caller instead of
// ending the process, and whose warnings print nothing; destroyed with its
// owner on every path.

#include <csetjmp>

// jpeglib.h uses size_t and FILE without declaring them.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace imaging {

class JpegDecompressor {
 public:
  JpegDecompressor();
  ~JpegDecompressor();
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;

  // Not yet created: the first guarded step calls jpeg_create_decompress.
  j_decompress_ptr Info() { return &info_; }

  // Runs `step`, which calls the library; false when the library failed.
  // The step must hold no object with a destructor, since a failure leaves
  // its frame by a jump.
  template <class Step>
  bool Guarded(Step&& step) {
    if (setjmp(errors_.jump) != 0) return false;
    step();
    return true;
  }

 private:
  // The library's own error exit ends the process. Ours jumps back to the
  // guarded call, which turns the failure into a result once no library
  // frame is left between it and the caller.
  struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
  };

  ErrorManager errors_;
  jpeg_decompress_struct info_;
};

}  // namespace imaging
