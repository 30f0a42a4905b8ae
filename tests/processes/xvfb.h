#pragma once
// Xvfb on a free display: the one way every test program starts an X
// server of its own (the toolkit's unit tests, the end-to-end harness, the
// soak). It knows nothing of GTK; it ends with the object, or with the
// thread that started it should the test crash.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace e2e {

struct XvfbOptions {
  int width = 800;
  int height = 600;
  // The resolution the screen reports through its physical size.
  int dpi = 96;
  std::vector<std::string> extraArgs = {};
};

class Xvfb {
 public:
  explicit Xvfb(const XvfbOptions& options);
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }
  pid_t Pid() const { return process_->Pid(); }
  void Stop() { process_->Stop(); }
  std::string Describe() { return process_->Describe(); }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string name_;
};

}  // namespace e2e
