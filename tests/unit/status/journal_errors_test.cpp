#include "status/journal_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::string Entry(int second, const std::string& message) {
  return "{\"__REALTIME_TIMESTAMP\":\"" + std::to_string(second) +
         "000123\",\"PRIORITY\":\"3\",\"MESSAGE\":" + message + "}\n";
}

TEST(JournalErrors, CountsEveryLineAndKeepsTheLast) {
  std::string output;
  for (int i = 0; i < 25; ++i) output += Entry(1000 + i, "\"vitrana: error " + std::to_string(i) + "\"");
  const JournalErrors errors = ParseJournalErrors(output);
  EXPECT_EQ(errors.count, 25u);
  ASSERT_EQ(errors.latest.size(), kLatestJournalLines);
  EXPECT_EQ(errors.latest.front().message, "vitrana: error 15");
  EXPECT_EQ(errors.latest.back().message, "vitrana: error 24");
  EXPECT_EQ(errors.latest.back().time, 1024);
}

TEST(JournalErrors, AMessageInBytesIsKeptByteForByte) {
  // journalctl writes a message that is not UTF-8 as an array of bytes.
  const JournalErrors errors = ParseJournalErrors(Entry(7, "[118,58,32,255,10]") + Entry(8, "null"));
  ASSERT_EQ(errors.count, 2u);
  EXPECT_EQ(errors.latest[0].message, std::string("v: \xff\n"));
  EXPECT_EQ(errors.latest[1].message, "");
}

TEST(JournalErrors, NoOutputIsNoErrors) { EXPECT_EQ(ParseJournalErrors("").count, 0u); }

TEST(JournalErrors, OutputItCannotReadIsAnError) {
  for (const std::string& output :
       {std::string("-- No entries --\n"), std::string("[1,2]\n"), std::string("{\"MESSAGE\":\"no time\"}\n"),
        Entry(1, "{\"a\":1}"), std::string("{\"__REALTIME_TIMESTAMP\":\"12x\",\"MESSAGE\":\"m\"}\n")}) {
    SCOPED_TRACE(output);
    EXPECT_THROW(ParseJournalErrors(output), std::runtime_error);
  }
}

}  // namespace
