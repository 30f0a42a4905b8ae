#pragma once
// Everything an end-to-end test needs: its own X server, the program under
// test, the fixed paths in a private view, and the eyes and hands of a
// person in front of the screen.
//
//   class KeysTest : public e2e::SandboxedTest {};
//   TEST_F(KeysTest, EnterEnds) {
//     e2e::WriteVersionFile("1.0\n");
//     e2e::XServer x({.width = 800, .height = 600});
//     e2e::Program program(x);
//     ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
//     e2e::TapKey(x.display(), XK_Return);
//     EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
//   }

// GoogleTest first: Xlib's macros (None, Bool, True) would break its headers.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "accessibility.h"
#include "input.h"
#include "notify_listener.h"
#include "private_files.h"
#include "program.h"
#include "rgb_image.h"
#include "wait.h"
#include "x_server.h"
#include "x_window.h"

namespace e2e {

// Every end-to-end test starts in a private view of /etc and /opt of its
// own, without the fixed files; it fails at once outside the sandbox.
class SandboxedTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_THROW(EnterPrivateFiles()); }
};

}  // namespace e2e
