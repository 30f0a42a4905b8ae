/*
 * Checks that a moment and its release name convert into each other without loss, and how the next
 * name is chosen. Names have a fixed width and run from year to millisecond, so sorting them as
 * text sorts them by time.
 */
#include "publish/release_name.h"

#include <gtest/gtest.h>

namespace publish {
namespace {

using namespace std::chrono;

const Clock::time_point kMoment = Clock::from_time_t(1797433026) + milliseconds(123);  // 2026-12-16 14:57:06.123

TEST(ReleaseName, IsTheUtcMomentToTheMillisecondAndReadsBack) {
  EXPECT_EQ(ReleaseName(kMoment), "20261216T145706.123Z");
  EXPECT_EQ(ParseReleaseName("20261216T145706.123Z"), kMoment);
}

TEST(ReleaseName, OtherNamesAreNoReleases) {
  for (const char* name : {"", "20261216T145706Z", "20261216T145706.123", "20261216t145706.123Z",
                           "20261231T245706.123Z", "20260231T145706.123Z", "2026121xT145706.123Z",
                           ".incoming-20261216T145706.123Z", "../20261216T145706.123Z", "20261216T145706.123Z/"}) {
    EXPECT_FALSE(IsReleaseName(name)) << name;
  }
}

TEST(ReleaseName, TheNextSortsAfterEveryExistingOneEvenWhenTheClockWentBack) {
  EXPECT_EQ(NextReleaseName({}, kMoment), "20261216T145706.123Z");
  EXPECT_EQ(NextReleaseName({"20261216T145706.123Z"}, kMoment), "20261216T145706.124Z");
  // The newest name is ahead of the clock, so it is raised by one millisecond, which carries from
  // .999 into the next second; "notes" is no release name and is passed over.
  EXPECT_EQ(NextReleaseName({"20261216T150000.999Z", "20261216T140000.000Z", "notes"}, kMoment),
            "20261216T150001.000Z");
  EXPECT_EQ(NextReleaseName({"20261216T140000.000Z"}, kMoment), "20261216T145706.123Z");
}

}  // namespace
}  // namespace publish
