/*
 * Turns the Name=value lines that systemctl show prints into a UnitState, and checks the command
 * that asks for them. The command and the parser belong together: the parser accepts the time only
 * in the "@seconds" form that --timestamp=unix requests.
 */
#include "status/unit_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Properties may come in any number: SomethingNew, which the parser does not know, is passed over
// without an error.
TEST(UnitState, ReadsTheManagersProperties) {
  const UnitState state = ParseUnitState(
      "ActiveState=active\nSubState=running\nActiveEnterTimestamp=@1765897026\nNRestarts=4\n"
      "StatusText=slide 2 on screen; last error: a=b\nExecMainStatus=0\nInvocationID=5f0c\nSomethingNew=1\n");
  EXPECT_EQ(state.activeState, "active");
  EXPECT_EQ(state.subState, "running");
  EXPECT_EQ(state.activeSince, 1765897026);
  EXPECT_EQ(state.restarts, 4u);
  // Only the first "=" splits: the value keeps its own.
  EXPECT_EQ(state.statusText, "slide 2 on screen; last error: a=b");
  EXPECT_EQ(state.mainStatus, 0);
  EXPECT_EQ(state.invocationId, "5f0c");
}

// An empty value, "n/a" and "@0" all mean no start, so zero is not taken for a time in 1970.
TEST(UnitState, AUnitThatNeverStartedHasNoStartTime) {
  for (const char* stamp : {"", "n/a", "@0"}) {
    SCOPED_TRACE(stamp);
    const UnitState state =
        ParseUnitState(std::string("ActiveState=inactive\nSubState=dead\nActiveEnterTimestamp=") + stamp + "\n");
    EXPECT_FALSE(state.activeSince.has_value());
  }
}

// ActiveState is required, so empty output fails. Numbers must be complete and NRestarts not
// negative; unlike the start time, an empty ExecMainStatus is an error.
TEST(UnitState, OutputItCannotReadIsAnError) {
  for (const char* output :
       {"", "SubState=running\n", "ActiveState=active\nno equals sign\n", "ActiveState=active\nNRestarts=many\n",
        "ActiveState=active\nNRestarts=-1\n", "ActiveState=active\nActiveEnterTimestamp=Wed 2026-12-16 14:57:06 UTC\n",
        "ActiveState=active\nExecMainStatus=\n"}) {
    SCOPED_TRACE(output);
    EXPECT_THROW(ParseUnitState(output), std::runtime_error);
  }
}

TEST(UnitState, TheCommandIsFixedWords) {
  EXPECT_EQ(UnitStateCommand("vitrana.service"),
            (std::vector<std::string>{"systemctl", "--user", "show", "--timestamp=unix", "-p",
                                      "ActiveState,SubState,ActiveEnterTimestamp,NRestarts,StatusText,"
                                      "ExecMainStatus,InvocationID",
                                      "vitrana.service"}));
}

}  // namespace
