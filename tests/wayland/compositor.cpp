#include "compositor.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "private_files.h"
#include "wait.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RgbImage WithoutAlpha(const RgbaImage& picture) {
  RgbImage result(picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const Rgba c = picture.at(x, y);
      result.set(x, y, {c.r, c.g, c.b});
    }
  return result;
}

}  // namespace

const char* Name(CompositorKind kind) { return kind == CompositorKind::kCage ? "cage" : "sway"; }

Compositor::Compositor(CompositorKind kind) {
  const passwd* user = getpwnam(kCompositorUser);
  if (!user)
    throw std::runtime_error(std::string("no user ") + kCompositorUser + ": run the tests with scripts/test-wayland");
  uid_ = user->pw_uid;
  gid_ = user->pw_gid;
  MakeRuntimeDirectory();
  compositor_ = std::make_unique<ChildProcess>(
      ChildOptions{.argv = CommandLine(kind), .env = Environment(), .uid = uid_, .gid = gid_});
  WaitForXWayland();
}

Compositor::~Compositor() {
  display_.reset();
  compositor_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(runtimeDir_, ignored);
}

// The compositor's runtime directory (its Wayland socket, the screenshots)
// belongs to its user alone, as a login would make it.
void Compositor::MakeRuntimeDirectory() {
  char pattern[] = "/tmp/vitrana-wayland.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  runtimeDir_ = pattern;
  if (chown(runtimeDir_.c_str(), uid_, gid_) < 0 || chmod(runtimeDir_.c_str(), 0700) < 0)
    throw std::runtime_error("cannot hand " + runtimeDir_ + " to " + kCompositorUser);
  // Run inside the session once XWayland is up: lets the test (root) in
  // and names the X display. XWayland starts on its first client.
  const std::string ready = runtimeDir_ + "/ready.sh";
  std::ofstream(ready) << "xhost +si:localuser:root >/dev/null || exit 1\n"
                       << "echo \"$DISPLAY\" > " << runtimeDir_ << "/display.new\n"
                       << "mv " << runtimeDir_ << "/display.new " << runtimeDir_ << "/display\n"
                       << "exec sleep infinity\n";
  const std::string config = runtimeDir_ + "/sway.config";
  std::ofstream(config) << "default_border none\nexec sh " << ready << "\n";
}

std::vector<std::string> Compositor::CommandLine(CompositorKind kind) const {
  const std::string ready = runtimeDir_ + "/ready.sh";
  if (kind == CompositorKind::kSway) return {"sway", "--config", runtimeDir_ + "/sway.config"};
  // The output turned a quarter (a portrait screen): cage hands a window
  // that exactly covers an unturned output straight to it, and in the
  // headless backend a screenshot then copies the last composed frame, not
  // that window. Turned, every frame is composed, as on a screen whose
  // hardware cannot show the window's buffer directly.
  return {"cage", "-r", "--", "sh", ready};
}

std::vector<std::string> Compositor::Environment() const {
  return {"PATH=/usr/local/bin:/usr/bin:/bin",
          "HOME=" + runtimeDir_,
          "XDG_RUNTIME_DIR=" + runtimeDir_,
          "WLR_BACKENDS=headless",
          "WLR_RENDERER=pixman",
          "WLR_LIBINPUT_NO_DEVICES=1"};
}

void Compositor::WaitForXWayland() {
  const std::string displayFile = runtimeDir_ + "/display";
  const bool ready =
      WaitUntil([&] { return std::filesystem::exists(displayFile) || !compositor_->Running(); }, 30s, 20ms);
  if (!ready || !compositor_->Running())
    throw std::runtime_error(std::string("the compositor did not start XWayland: ") + compositor_->Describe());
  xDisplay_ = ReadWhole(displayFile);
  xDisplay_ = xDisplay_.substr(0, xDisplay_.find('\n'));
  for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_)) {
    const std::string name = entry.path().filename();
    if (name.starts_with("wayland-") && !name.ends_with(".lock")) waylandDisplay_ = name;
  }
  if (waylandDisplay_.empty()) throw std::runtime_error("no Wayland socket in " + runtimeDir_);
  XSetErrorHandler(IgnoreVanishedWindows);
  display_.reset(XOpenDisplay(xDisplay_.c_str()));
  if (!display_) throw std::runtime_error("cannot connect to XWayland at " + xDisplay_);
}

std::vector<std::string> Compositor::ClientEnvironment() const {
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + PrivateHome(), "DISPLAY=" + xDisplay_};
}

RgbImage Compositor::Screenshot() const {
  const std::string path = runtimeDir_ + "/screen.png";
  ChildProcess grim(ChildOptions{
      .argv = {"grim", path},
      .env = {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + waylandDisplay_},
      .uid = uid_,
      .gid = gid_});
  if (grim.Wait(10s) != 0) throw std::runtime_error("grim failed: " + grim.Describe());
  RgbImage picture = WithoutAlpha(ReadPng(path));
  std::filesystem::remove(path);
  return picture;
}

}  // namespace e2e
