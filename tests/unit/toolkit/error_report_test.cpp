/*
 * Checks the wording of error reports, from an exception to the text a user reads. WithFinalPeriod
 * and ErrorBoxText build the box's message, DescribeFailure names the kind, message and address of
 * an exception, and the last test follows a whole report through TApplication to standard output.
 */
#include <gtest/gtest.h>

#include <regex>

#include "runtime/error_report_text.h"
#include "runtime/exceptions.h"
#include "toolkit/application.h"

namespace {

// A period already there is not doubled, and an empty message stays empty.
TEST(ErrorReport, MessageGetsOneFinalPeriod) {
  EXPECT_EQ(WithFinalPeriod("File not found"), "File not found.");
  EXPECT_EQ(WithFinalPeriod("Wrong image format."), "Wrong image format.");
  EXPECT_EQ(WithFinalPeriod(""), "");
  EXPECT_EQ(WithFinalPeriod("\"12a\" is an invalid integer"), "\"12a\" is an invalid integer.");
}

TEST(ErrorReport, BoxTextFollowsThePattern) {
  EXPECT_EQ(ErrorBoxText("File not found."),
            "File not found.\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
  EXPECT_EQ(ErrorBoxText(""), "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}

TEST(ErrorReport, DescribesOurKindsAndOthers) {
  const FailureDescription ours =
      DescribeFailure(std::make_exception_ptr(EConvertError("\"x\" is an invalid integer")));
  EXPECT_EQ(ours.kind, "EConvertError");
  EXPECT_EQ(ours.message, "\"x\" is an invalid integer");
  EXPECT_NE(ours.address, nullptr);
  const FailureDescription other = DescribeFailure(std::make_exception_ptr(std::runtime_error("boom")));
  // An exception from outside the program's own kinds is reported under the general name
  // "Exception", with its what() text kept.
  EXPECT_EQ(other.kind, "Exception");
  EXPECT_EQ(other.message, "boom");
}

TEST(ErrorReport, AfterTerminateTheReportGoesToStandardOutput) {
  TApplication app;
  // From here on no box is opened, so nothing has to click one.
  app.Terminate();
  testing::internal::CaptureStdout();
  app.HandleException(std::make_exception_ptr(EInOutError("File not found")));
  // 400 characters are more than a report can hold, so the cut also takes the final period, and
  // the pattern expects none. 207 of them remain.
  app.HandleException(std::make_exception_ptr(EOutOfResources(std::string(400, 'x'))));
  const std::string out = testing::internal::GetCapturedStdout();
  const std::regex expected(
      "Exception at [0-9A-F]{16}: EInOutError:\nFile not found\\.\n"
      "Exception at [0-9A-F]{16}: EOutOfResources:\n(x+)\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(out, match, expected)) << out;
  // Cut to 255 bytes: "Exception at " 13 + 16 hex + ": " 2 + kind 15 + ":\n" 2.
  EXPECT_EQ(match[1].length(), 255 - 13 - 16 - 2 - 15 - 2);
}

}  // namespace
