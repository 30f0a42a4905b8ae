/*
 * Moves the test process into a mount namespace of its own, has the sandbox script mount overlays
 * there, and then writes and removes files for the test. EnterPrivateFiles() must come first: it
 * sets the flag that GuardFixedTrees() and PrivateHome() check, and until then they throw. The
 * write and remove helpers pass that guard before they change anything, so a test that forgot the
 * setup stops before it touches the real /etc or /opt.
 */
#include "private_files.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "child_process.h"
#include "rgb_image.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr long kOverlayMagic = 0x794c7630;

// Set once EnterPrivateFiles() has verified the view, and not cleared again.
bool entered = false;

std::string SandboxRoot() { return EnvOr("VITRANA_SANDBOX_ROOT", ""); }

bool UnderFixedTrees(const std::string& path) {
  // Normalizing first means "/tmp/../etc/x" is seen as "/etc/x". This works on the text alone and
  // resolves no links. The slash added below keeps "/etcetera" from counting as part of "/etc".
  const std::string p = fs::path(path).lexically_normal().string();
  for (const char* tree : {"/etc", "/opt"}) {
    const std::string t = tree;
    if (p == t || p.rfind(t + "/", 0) == 0) return true;
  }
  return false;
}

void GuardFixedTrees(const std::string& path) {
  if (UnderFixedTrees(path) && !entered)
    throw std::logic_error("refusing to touch " + path + " outside the private view: call EnterPrivateFiles() first");
}

// The super options of the topmost mount at this mount point.
std::string MountOptions(const std::string& point) {
  std::ifstream mountinfo("/proc/self/mountinfo");
  std::string line, options;
  while (std::getline(mountinfo, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    fields >> id >> parent >> device >> root >> mountPoint;
    if (mountPoint != point) continue;
    // The number of optional fields before this separator varies, so the file system type can only
    // be found by looking for the dash. Each later match overwrites options, so the last one
    // listed is returned.
    const auto dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, source;
    tail >> type >> source >> options;
    options = type + " " + options;
  }
  return options;
}

void CheckPrivateOverlay(const std::string& point) {
  struct statfs info {};
  if (statfs(point.c_str(), &info) != 0 || info.f_type != kOverlayMagic)
    throw std::runtime_error(point + " is not an overlay after entering the private view");
  // Being an overlay is not enough, since the sandbox may have one here already. The upper
  // directory tells them apart: with root "/s" the options must contain "upperdir=/s/private/".
  const std::string expected = "upperdir=" + SandboxRoot() + "/private/";
  if (MountOptions(point).find(expected) == std::string::npos)
    throw std::runtime_error(point + " is not this test's private overlay: " + MountOptions(point));
}

}  // namespace

void RequireSandbox() {
  const std::string root = SandboxRoot();
  if (EnvOr("VITRANA_SANDBOX", "") != "1" || root.empty() || !fs::is_directory(root + "/lower/etc"))
    throw std::runtime_error(
        "end-to-end tests write /etc/orvela_version and /opt/marvio: run them inside the test "
        "sandbox (scripts/sandbox CMD, as scripts/test does), never on the machine itself");
}

void EnterPrivateFiles() {
  RequireSandbox();
  if (unshare(CLONE_NEWNS) != 0) throw std::runtime_error(std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno));
  // A new namespace starts as a copy whose shared mounts still propagate to the old one. Without
  // this step the overlays mounted next could appear outside this process.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    throw std::runtime_error(std::string("making mounts private: ") + std::strerror(errno));
  // Started after unshare(), the script inherits the new namespace, so what it mounts is visible
  // to this process as well.
  ChildProcess setup(ChildOptions{
      .argv = {VITRANA_SOURCE_DIR "/scripts/sandbox", "--fresh-view"},
      .env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "VITRANA_SANDBOX=1", "VITRANA_SANDBOX_ROOT=" + SandboxRoot()}});
  if (setup.Wait(30s) != 0) throw std::runtime_error("private view failed: " + setup.Describe());
  CheckPrivateOverlay("/etc");
  CheckPrivateOverlay("/opt");
  // symlink_status() does not follow links, so even a dangling link at either path counts as
  // present.
  if (fs::exists(fs::symlink_status(kVersionFile)) || fs::exists(fs::symlink_status(kDataDir)))
    throw std::runtime_error("the private view did not start without the fixed paths");
  // Set only after the checks, so a failed setup leaves the guards closed, but before
  // PrivateHome(), which throws without it.
  entered = true;
  const std::string home = PrivateHome();
  fs::create_directories(home);
  // An explicit chmod, because the umask limits the mode of a newly created directory. The sticky
  // bit lets any user create files here but not remove those of others.
  chmod(home.c_str(), 01777);
}

bool InPrivateFiles() { return entered; }

std::string PrivateHome() {
  if (!entered) throw std::logic_error("PrivateHome() before EnterPrivateFiles()");
  return SandboxRoot() + "/private/home";
}

void WriteFile(const std::string& path, std::string_view content, mode_t mode) {
  GuardFixedTrees(path);
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  // The stream is closed by now. Its mode came from the umask, or from the old file if one was
  // overwritten, so it is set explicitly.
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + path);
}

void WriteVersionFile(std::string_view content) { WriteFile(kVersionFile, content); }

void WriteIntervalFile(std::string_view content) { WriteFile(kIntervalFile, content); }

std::string SlidePath(int number) { return std::string(kDataDir) + "/" + std::to_string(number) + ".jpg"; }

void WriteSlide(int number, const RgbImage& picture, int quality) {
  const std::string path = SlidePath(number);
  // Checked here because the directory is created before the picture is written, and neither of
  // those two calls goes through WriteFile().
  GuardFixedTrees(path);
  fs::create_directories(kDataDir);
  WriteJpeg(path, picture, quality);
}

void RemovePath(const std::string& path) {
  GuardFixedTrees(path);
  fs::remove_all(path);
}

}  // namespace e2e
