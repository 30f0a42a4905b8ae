#include "status/journal_errors.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "status/text_lines.h"

namespace {

std::string Message(const nlohmann::json& entry) {
  const auto field = entry.find("MESSAGE");
  if (field == entry.end() || field->is_null()) return "";
  if (field->is_string()) return field->get<std::string>();
  if (field->is_array()) {
    std::string bytes;
    for (const auto& byte : *field) bytes += static_cast<char>(byte.get<int>());
    return bytes;
  }
  throw std::runtime_error("journalctl: a MESSAGE that is neither text nor bytes");
}

std::int64_t Seconds(const nlohmann::json& entry) {
  const auto field = entry.find("__REALTIME_TIMESTAMP");
  if (field == entry.end() || !field->is_string()) throw std::runtime_error("journalctl: an entry without its time");
  const std::string micro = field->get<std::string>();
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(micro.data(), micro.data() + micro.size(), value);
  if (error != std::errc{} || end != micro.data() + micro.size()) {
    throw std::runtime_error("journalctl: a time that is not a number: " + micro);
  }
  return value / 1000000;
}

}  // namespace

// --all: without it a field of 4 KiB or more comes as null, and a long
// error would be told as an empty line.
std::vector<std::string> JournalErrorsCommand(const std::string& unit, std::int64_t since) {
  return {"journalctl", "--user", "-u",    unit,         "-p", "err", "--since", "@" + std::to_string(since),
          "-o",         "json",   "--all", "--no-pager", "-q"};
}

JournalErrors ParseJournalErrors(std::string_view jsonLines) {
  JournalErrors errors;
  ForEachLine(jsonLines, [&](std::string_view line) {
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object()) {
      throw std::runtime_error("journalctl: not a JSON entry: " + std::string(line.substr(0, 200)));
    }
    ++errors.count;
    errors.latest.push_back({Seconds(entry), Message(entry)});
    if (errors.latest.size() > kLatestJournalLines) errors.latest.erase(errors.latest.begin());
  });
  return errors;
}
