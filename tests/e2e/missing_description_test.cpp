// The program built without its window description: the failure is one
// outside any handler, reported, and ends the process with 217 after OK
// (1 after Abort); no window is ever shown.

#include "show.h"

namespace e2e {
namespace {

const char* const kMissingDescription =
    "Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. See the global "
    "variable RequireDerivedFormResource.\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the "
    "program.";

class MissingDescription : public SandboxedTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(MissingDescription, IsReportedAndEndsTheProcess) {
  const auto [button, status] = GetParam();
  WriteShow();
  XServer x;
  AccessibilityBus bus(x);
  Program program(x, {.command = {VITRANA_WITHOUT_DESCRIPTION}, .accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), kMissingDescription);
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), button));
  EXPECT_EQ(program.WaitForExit(), status) << program.Describe();
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid()));
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, MissingDescription, ::testing::Values(std::pair{"OK", 217}, std::pair{"Abort", 1}),
                         [](const auto& tested) { return std::string(tested.param.first); });

}  // namespace
}  // namespace e2e
