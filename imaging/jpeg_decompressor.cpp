/*
 * Points the library's error hooks at a jump back into Guarded, and frees its memory at
 * destruction.
 */
#include "imaging/jpeg_decompressor.h"

#include <cstring>

namespace imaging {

JpegDecompressor::JpegDecompressor() {
  // A null mem makes jpeg_destroy_decompress free nothing if creation never ran.
  std::memset(&info_, 0, sizeof info_);
  info_.err = jpeg_std_error(&errors_.pub);
  // The cast needs pub to stay ErrorManager's first member.
  errors_.pub.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); };
  errors_.pub.emit_message = [](j_common_ptr, int) {};  // warnings change nothing
  errors_.pub.output_message = [](j_common_ptr) {};
}

JpegDecompressor::~JpegDecompressor() { jpeg_destroy_decompress(&info_); }

}  // namespace imaging
