/*
 * Runs real programs through RunCommand and compares the PublishError text with the exact message
 * expected, for a normal exit, a non-zero status, death by a signal and a program that cannot be
 * started.
 */
#include "publish/show_restart.h"

#include <gtest/gtest.h>

#include "publish/publish_error.h"

namespace publish {
namespace {

std::string FailureOf(const std::vector<std::string>& argv) {
  try {
    RunCommand(argv);
  } catch (const PublishError& error) {
    return error.what();
  }
  return "no failure";
}

TEST(RunCommand, EachWayACommandFailsIsToldWithTheCommand) {
  struct Case {
    std::vector<std::string> argv;
    std::string failure;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, "no failure"},
      {{"/bin/sh", "-c", "exit 3"}, "/bin/sh -c exit 3 failed with exit status 3"},
      {{"/bin/sh", "-c", "kill -9 $$"}, "/bin/sh -c kill -9 $$ ended by signal 9"},
      {{"/nonexistent/systemctl", "--user"}, "cannot run /nonexistent/systemctl --user: No such file or directory"},
      {{"/etc", "x"}, "cannot run /etc x: Permission denied"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.argv), c.failure) << c.argv.back();
}

TEST(RunCommand, TheProgramIsNamedByItsPathNeverLookedUp) {
  // A shell would find this program through PATH. Here the bare name is a path relative to the
  // working directory, where no such file is expected.
  EXPECT_EQ(FailureOf({"true"}), "cannot run true: No such file or directory");
}

}  // namespace
}  // namespace publish
