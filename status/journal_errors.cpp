/*
 * Reads journalctl's JSON lines from pieces of any length into a count and the last few entries.
 * Take gathers the current line in line_, and EndLine parses it: ReadEntry for a whole line,
 * LongEntry for one that ran past the cap. A line that cannot be parsed does not throw from Take:
 * its text is kept in failure_, later input is ignored, and Finish throws it. Finish comes once,
 * after the last piece.
 */
#include "status/journal_errors.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

constexpr std::string_view kTimeField = "\"__REALTIME_TIMESTAMP\"";

std::string Message(const nlohmann::json& entry) {
  const auto field = entry.find("MESSAGE");
  if (field == entry.end() || field->is_null()) return "";
  if (field->is_string()) return field->get<std::string>();
  if (field->is_array()) {
    std::string bytes;
    // Each number is one byte of the message: 195 and 169 become the two bytes of "é". An element
    // that is not a number makes get throw, which ends as the reader's failure.
    for (const auto& byte : *field) bytes += static_cast<char>(byte.get<int>());
    return bytes;
  }
  throw std::runtime_error("journalctl: a MESSAGE that is neither text nor bytes");
}

std::int64_t SecondsOf(std::string_view micro) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(micro.data(), micro.data() + micro.size(), value);
  // from_chars stops at the first character that is no digit and still succeeds, so "12x" is
  // refused only by the test on end.
  if (micro.empty() || error != std::errc{} || end != micro.data() + micro.size()) {
    throw std::runtime_error("journalctl: a time that is not a number: " + std::string(micro));
  }
  // Microseconds to whole seconds: 1700000000123456 gives 1700000000.
  return value / 1000000;
}

std::int64_t Seconds(const nlohmann::json& entry) {
  const auto field = entry.find("__REALTIME_TIMESTAMP");
  if (field == entry.end() || !field->is_string()) throw std::runtime_error("journalctl: an entry without its time");
  return SecondsOf(field->get<std::string>());
}

JournalLine ReadEntry(std::string_view line) {
  // With exceptions off, broken JSON comes back as a discarded value, which is no object either,
  // so the one test below refuses both.
  const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
  if (!entry.is_object()) {
    throw std::runtime_error("journalctl: not a JSON entry: " + std::string(line.substr(0, 200)));
  }
  return {Seconds(entry), Message(entry)};
}

// An entry too long to read whole, told by the time that journalctl writes
// among its first fields. A quote inside a value is escaped, so the first
// such name in quotes is the field's.
JournalLine LongEntry(std::string_view start, std::size_t length) {
  const std::size_t name = start.find(kTimeField);
  std::string_view rest = name == std::string_view::npos ? std::string_view{} : start.substr(name + kTimeField.size());
  const std::size_t value = rest.find_first_not_of(" :");
  if (value == std::string_view::npos || rest[value] != '"') {
    throw std::runtime_error("journalctl: a long entry without its time");
  }
  rest.remove_prefix(value + 1);
  return {SecondsOf(rest.substr(0, rest.find('"'))),
          "(an entry of " + std::to_string(length) + " bytes, too long to show)"};
}

}  // namespace

// --all: without it a field of 4 KiB or more comes as null, and a long
// error would be told as an empty line.
std::vector<std::string> JournalErrorsCommand(const std::string& unit, std::int64_t since) {
  return {"journalctl", "--user", "-u",    unit,         "-p", "err", "--since", "@" + std::to_string(since),
          "-o",         "json",   "--all", "--no-pager", "-q"};
}

void JournalErrorsReader::Take(std::string_view piece) {
  while (!piece.empty() && failure_.empty()) {
    const std::size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    // The text stops at the cap while lineLength_ counts on; the difference is how EndLine knows a
    // cut line. One of exactly the cap is still whole.
    if (line_.size() < kLongestJournalEntry) line_.append(part.substr(0, kLongestJournalEntry - line_.size()));
    lineLength_ += part.size();
    if (end == std::string_view::npos) return;
    EndLine();
    piece.remove_prefix(end + 1);
  }
}

void JournalErrorsReader::EndLine() {
  if (lineLength_ != 0) {
    try {
      JournalLine line = lineLength_ > kLongestJournalEntry ? LongEntry(line_, lineLength_) : ReadEntry(line_);
      // Counted only once parsed, so a failing line changes neither count nor list.
      ++errors_.count;
      errors_.latest.push_back(std::move(line));
      if (errors_.latest.size() > kLatestJournalLines) errors_.latest.erase(errors_.latest.begin());
    } catch (const std::exception& failure) {
      failure_ = failure.what();
    }
  }
  line_.clear();
  lineLength_ = 0;
}

JournalErrors JournalErrorsReader::Finish() {
  // Ends a last line that had no newline; after a newline the length is 0 and this adds nothing.
  if (failure_.empty()) EndLine();
  if (!failure_.empty()) throw std::runtime_error(failure_);
  return std::move(errors_);
}

JournalErrors ParseJournalErrors(std::string_view jsonLines) {
  JournalErrorsReader reader;
  reader.Take(jsonLines);
  return reader.Finish();
}
