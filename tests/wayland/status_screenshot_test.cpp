// vitrana-status takes the screen of a show under a Wayland kiosk
// compositor through the compositor's screen copy (grim), run as the
// compositor's user with the display found in a stand-in for that user's
// service manager. Sway's session hands WAYLAND_DISPLAY over; cage's only
// the X display, and its compositor's socket is found in the runtime folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "compositor.h"
#include "harness.h"
#include "show.h"

namespace e2e {
namespace {

class WaylandStatus : public SandboxedTest, public ::testing::WithParamInterface<CompositorKind> {};

// A stand-in systemctl in the user's runtime folder: the unit shows slide 1,
// and the manager's environment is ENVIRONMENT.
std::string WriteStandIns(const Compositor& compositor, const std::string& environment) {
  const std::string bin = compositor.RuntimeDirectory() + "/bin";
  std::filesystem::create_directory(bin);
  std::ofstream(bin + "/systemctl")
      << "#!/bin/sh\n"
      << "if [ \"$2\" = show-environment ]; then printf '" << environment << "'; exit 0; fi\n"
      << "printf 'ActiveState=active\\nSubState=running\\nActiveEnterTimestamp=@1765897026\\nNRestarts=0\\n'\n"
      << "printf 'StatusText=slide 1 on screen\\nExecMainStatus=0\\nInvocationID=0f1e\\n'\n";
  std::ofstream(bin + "/journalctl") << "#!/bin/sh\nexit 0\n";
  chmod((bin + "/systemctl").c_str(), 0755);
  chmod((bin + "/journalctl").c_str(), 0755);
  chmod(bin.c_str(), 0755);
  return bin;
}

TEST_P(WaylandStatus, TakesTheOutputThroughTheCompositorsScreenCopy) {
  WriteShow();
  Compositor compositor(GetParam());
  Program program(compositor);
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe() << compositor.Describe();
  ASSERT_TRUE(WaitUntil([&] {
    const RgbImage screen = compositor.Screenshot();
    return Near(screen.at(screen.width() / 2, screen.height() / 2), kSlideColour, kJpegTolerance);
  })) << "the slide never showed";

  std::string environment = "DISPLAY=" + compositor.XDisplayName() + "\\n";
  if (GetParam() == CompositorKind::kSway) environment += "WAYLAND_DISPLAY=" + compositor.WaylandDisplay() + "\\n";
  const std::string bin = WriteStandIns(compositor, environment);
  const std::string shot = compositor.RuntimeDirectory() + "/status.png";
  ChildProcess status(
      ChildOptions{.argv = {VITRANA_STATUS, "--json", "--screenshot", shot},
                   .env = {"PATH=" + bin + ":/usr/bin:/bin", "XDG_RUNTIME_DIR=" + compositor.RuntimeDirectory()},
                   .uid = compositor.Uid(),
                   .gid = compositor.Gid()});
  ASSERT_EQ(status.Wait(kPatience), 0) << status.Describe();
  const std::string report = status.Stdout();
  EXPECT_NE(report.find("\"server\":\"xwayland\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"wayland_display\":\"" + compositor.WaylandDisplay() + "\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"power\":\"unknown\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"box_open\":false"), std::string::npos) << report;

  const RgbaImage picture = ReadPng(shot);
  const RgbImage output = compositor.Screenshot();
  ASSERT_EQ(picture.width(), output.width());
  ASSERT_EQ(picture.height(), output.height());
  for (const auto& [x, y] : {std::pair{2, 2}, {picture.width() / 2, picture.height() / 2}}) {
    const Rgba c = picture.at(x, y);
    EXPECT_TRUE(Near({c.r, c.g, c.b}, kSlideColour, kJpegTolerance)) << x << "," << y;
  }
}

// A Wayland compositor's X display with no compositor socket to be found:
// said, and the rest of the report stands.
class WaylandStatusWithoutSocket : public SandboxedTest {};

TEST_F(WaylandStatusWithoutSocket, SaysWhyTheOutputCannotBeTaken) {
  WriteShow();
  Compositor compositor(CompositorKind::kCage);
  const std::string bin = WriteStandIns(compositor, "DISPLAY=" + compositor.XDisplayName() + "\\n");
  const std::string shot = compositor.RuntimeDirectory() + "/status.png";
  ChildProcess status(ChildOptions{.argv = {VITRANA_STATUS, "--screenshot", shot},
                                   .env = {"PATH=" + bin + ":/usr/bin:/bin", "XDG_RUNTIME_DIR=/nonexistent"},
                                   .uid = compositor.Uid(),
                                   .gid = compositor.Gid()});
  EXPECT_EQ(status.Wait(kPatience), 1) << status.Describe();
  EXPECT_NE(
      status.Stderr().find("vitrana-status: cannot take the screenshot: the X display " + compositor.XDisplayName() +
                           " is a Wayland compositor's XWayland, and the user manager's environment names no "
                           "WAYLAND_DISPLAY to take its output from"),
      std::string::npos)
      << status.Stderr();
  EXPECT_NE(status.Stdout().find("unit: vitrana.service active (running)"), std::string::npos) << status.Stdout();
  EXPECT_FALSE(std::filesystem::exists(shot));
}

std::string KindName(const ::testing::TestParamInfo<CompositorKind>& info) { return Name(info.param); }

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandStatus, ::testing::Values(CompositorKind::kCage, CompositorKind::kSway),
                         KindName);

}  // namespace
}  // namespace e2e
