/*
 * Registers a global test environment that, before the tests, starts Xvfb if DISPLAY is unset,
 * reads the display number it reports through a pipe, and then initializes the toolkit on that
 * display.
 */
#include "virtual_display.h"

#include "toolkit/application.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

void VirtualDisplay::SetUp() {
  if (std::getenv("DISPLAY") == nullptr) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(pipeFds[0]);
      const std::string fd = std::to_string(pipeFds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // With the parent's write end closed, a child that exits without reporting gives read an end
    // of file instead of blocking it forever.
    close(pipeFds[1]);
    char number[32] = {};
    const ssize_t got = read(pipeFds[0], number, sizeof number - 1);
    close(pipeFds[0]);
    ASSERT_GT(got, 0) << "Xvfb did not start";
    setenv("DISPLAY", (":" + std::string(number, static_cast<std::size_t>(got) - 1)).c_str(), 1);
  }
  int argc = 1;
  static char name[] = "ui_tests";
  static char* args[] = {name, nullptr};
  char** argv = args;
  InitializeToolkit(argc, argv);
}

void VirtualDisplay::TearDown() {
  // pid_ stays 0 when DISPLAY was already set, so a server started elsewhere is left running.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {
// Runs during static initialization, ahead of main; GoogleTest takes ownership of the object.
const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new VirtualDisplay);
}  // namespace
