/*
 * Reads journal entries printed as one JSON object per line into a count of all of them and a
 * short list of the latest. ParseJournalErrors takes the output whole; JournalErrorsReader takes
 * it in pieces through Take and gives the result from Finish, after the last piece. Output that
 * does not have the expected form throws instead of passing for a low count.
 */
#include "status/journal_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The digits appended to the second are microseconds, so 1024 is written as 1024000123 and read
// back as 1024. The message goes in as raw JSON: callers bring their own quotes, or pass an array,
// null or an object.
std::string Entry(int second, const std::string& message) {
  return "{\"__REALTIME_TIMESTAMP\":\"" + std::to_string(second) +
         "000123\",\"PRIORITY\":\"3\",\"MESSAGE\":" + message + "}\n";
}

TEST(JournalErrors, CountsEveryLineAndKeepsTheLast) {
  std::string output;
  for (int i = 0; i < 25; ++i) output += Entry(1000 + i, "\"vitrana: error " + std::to_string(i) + "\"");
  const JournalErrors errors = ParseJournalErrors(output);
  EXPECT_EQ(errors.count, 25u);
  // Of entries 0 to 24 the last ten stay, oldest first, so the list runs from 15 to 24.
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

TEST(JournalErrors, AnOutputReadInPiecesCutAnywhereReadsAsAWhole) {
  std::string output;
  for (int i = 0; i < 12; ++i) output += Entry(2000 + i, "\"line " + std::to_string(i) + " \\u00e9\"");
  output.pop_back();  // the last line without its line feed
  for (const std::size_t cut : {std::size_t{1}, std::size_t{7}, std::size_t{64}, output.size()}) {
    JournalErrorsReader reader;
    for (std::size_t at = 0; at < output.size(); at += cut) reader.Take(std::string_view(output).substr(at, cut));
    const JournalErrors errors = reader.Finish();
    EXPECT_EQ(errors.count, 12u) << cut;
    EXPECT_EQ(errors.latest.front().message, "line 2 \u00e9") << cut;
    EXPECT_EQ(errors.latest.back().time, 2011) << cut;
  }
}

// An entry longer than the reader holds is counted and told by its time and
// size, and the lines after it are read as usual.
TEST(JournalErrors, AnEntryTooLongToHoldIsToldByItsTimeAndSize) {
  // The text alone is as long as the limit, so its quotes and the other fields push the entry past
  // it.
  const std::string text = "\"" + std::string(kLongestJournalEntry, 'x') + "\"";
  for (const std::string& huge :
       {Entry(5, text), "{ \"__REALTIME_TIMESTAMP\" : \"5000000\", \"MESSAGE\" : " + text + " }\n"}) {
    JournalErrorsReader reader;
    for (std::size_t at = 0; at < huge.size(); at += 65536) reader.Take(std::string_view(huge).substr(at, 65536));
    reader.Take(Entry(6, "\"after\""));
    const JournalErrors errors = reader.Finish();
    ASSERT_EQ(errors.count, 2u);
    EXPECT_EQ(errors.latest[0].time, 5);
    // The size told leaves out the line feed that ends the entry, hence the 1 taken off.
    EXPECT_EQ(errors.latest[0].message,
              "(an entry of " + std::to_string(huge.size() - 1) + " bytes, too long to show)");
    EXPECT_EQ(errors.latest[1].message, "after");
  }
}

TEST(JournalErrors, NoOutputIsNoErrors) { EXPECT_EQ(ParseJournalErrors("").count, 0u); }

// In turn: not JSON, JSON but no object, no time, a message that is an object, and a time with a
// letter in it.
TEST(JournalErrors, OutputItCannotReadIsAnError) {
  for (const std::string& output :
       {std::string("-- No entries --\n"), std::string("[1,2]\n"), std::string("{\"MESSAGE\":\"no time\"}\n"),
        Entry(1, "{\"a\":1}"), std::string("{\"__REALTIME_TIMESTAMP\":\"12x\",\"MESSAGE\":\"m\"}\n")}) {
    SCOPED_TRACE(output);
    EXPECT_THROW(ParseJournalErrors(output), std::runtime_error);
  }
}

}  // namespace
