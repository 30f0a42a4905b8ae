/*
 * Keeps one handler for the whole process: setting another replaces it, and without one a report
 * does nothing.
 */
#include "imaging/decode_progress.h"

namespace imaging {
namespace {

DecodeProgressHandler progressHandler = nullptr;

}  // namespace

void SetDecodeProgressHandler(DecodeProgressHandler handler) { progressHandler = handler; }

void ReportDecodeProgress() {
  if (progressHandler) progressHandler();
}

}  // namespace imaging
