#pragma once
// A Wayland kiosk compositor of the test's own (cage or sway), headless
// with the software renderer, running as the unprivileged test user (cage
// refuses root) with XWayland. Programs under test are X clients of its
// XWayland; the test sees the output as the compositor composes it, through
// grim. Everything ends with the object.

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "display_server.h"
#include "rgb_image.h"

namespace e2e {

// The user the compositors run as; scripts/test-wayland creates it.
inline constexpr const char* kCompositorUser = "vitrana-wayland";

enum class CompositorKind { kCage, kSway };
const char* Name(CompositorKind kind);
// For GoogleTest's messages and test names.
inline void PrintTo(CompositorKind kind, std::ostream* out) { *out << Name(kind); }

class Compositor : public DisplayServer {
 public:
  explicit Compositor(CompositorKind kind);
  ~Compositor() override;
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // The test's own connection to XWayland.
  Display* display() const override { return display_.get(); }
  std::vector<std::string> ClientEnvironment() const override;

  // The whole output as it is shown.
  RgbImage Screenshot() const;
  // The session as its user's service manager would have it, and its user.
  const std::string& XDisplayName() const { return xDisplay_; }
  const std::string& WaylandDisplay() const { return waylandDisplay_; }
  const std::string& RuntimeDirectory() const { return runtimeDir_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }
  // The compositor's state and the tail of its standard error.
  std::string Describe() const { return compositor_->Describe(); }

 private:
  void MakeRuntimeDirectory();
  std::vector<std::string> CommandLine(CompositorKind kind) const;
  std::vector<std::string> Environment() const;
  void WaitForXWayland();

  struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };

  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string runtimeDir_;
  std::unique_ptr<ChildProcess> compositor_;
  std::string xDisplay_;
  std::string waylandDisplay_;
  std::unique_ptr<Display, DisplayCloser> display_;
};

}  // namespace e2e
