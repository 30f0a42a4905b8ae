/*
 * Reads a stored window description line by line into sections with their properties, and raises
 * EReadError at the first line that does not fit. Parse trims a line, skips it when blank or
 * starting with #, and gives a bracketed line to ParseSectionHeader and the right side of an
 * equals sign to ParseValue, which picks the kind of value from its form. The result owns its
 * strings, so the text need not outlive the call.
 */
#include "toolkit/form_description.h"

#include <charconv>

#include "runtime/exceptions.h"

namespace form_description {

void Fail(int line, const std::string& what) {
  throw EReadError("Window description, line " + std::to_string(line) + ": " + what);
}

namespace {

// Strips carriage returns too, so a text with CRLF line ends reads the same.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The dot belongs to names, so Font.Name is one property name.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

bool IsName(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

// Expects the opening quote at index 0 and starts after it. A quote without a backslash before it
// must be the last character.
std::string ParseText(std::string_view text, int line) {
  std::string result;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (i + 1 != text.size()) Fail(line, "text continues after its closing quote");
      return result;
    }
    if (c == '\\') {
      // Steps onto the escaped character, which is then appended; a backslash at the very end
      // fails here instead of reading past the text.
      if (++i == text.size() || (text[i] != '"' && text[i] != '\\')) Fail(line, "unknown escape in text");
    }
    result += text[i];
  }
  Fail(line, "text without closing quote");
}

Set ParseSet(std::string_view text, int line) {
  // A lone [ fails here, so the length below cannot wrap around.
  if (text.back() != ']') Fail(line, "set without closing bracket");
  Set set;
  std::string_view inner = Trim(text.substr(1, text.size() - 2));
  // [a, b] gives two members and [] none; [,a] fails on its empty first member.
  while (!inner.empty()) {
    const auto comma = inner.find(',');
    const std::string_view member = Trim(inner.substr(0, comma));
    if (!IsName(member)) Fail(line, "bad set member '" + std::string(member) + "'");
    set.members.emplace_back(member);
    if (comma == std::string_view::npos) break;
    inner = inner.substr(comma + 1);
  }
  return set;
}

Value ParseValue(std::string_view text, int line) {
  if (text.empty()) Fail(line, "missing value");
  if (text[0] == '"') return ParseText(text, line);
  if (text[0] == '[') return ParseSet(text, line);
  if (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')) {
    long long number = 0;
    // The number must use up the whole text: 12px fails, and so does a value too large for long
    // long.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) Fail(line, "bad number '" + std::string(text) + "'");
    return number;
  }
  // A blank in an unquoted value marks a picture: TIcon main.ico gives the class TIcon and the
  // file main.ico.
  const auto blank = text.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view className = text.substr(0, blank);
    const std::string_view fileName = Trim(text.substr(blank));
    if (!IsName(className) || fileName.empty() || fileName.find(' ') != std::string_view::npos) {
      Fail(line, "bad value '" + std::string(text) + "'");
    }
    return PictureFile{std::string(className), std::string(fileName)};
  }
  if (!IsName(text)) Fail(line, "bad value '" + std::string(text) + "'");
  return Identifier{std::string(text)};
}

Component ParseSectionHeader(std::string_view text, int line) {
  const auto colon = text.find(':');
  if (text.back() != ']' || colon == std::string_view::npos) Fail(line, "bad section header");
  const std::string_view name = Trim(text.substr(1, colon - 1));
  // In [A: B] the size is 6 and the colon is at 2, so two characters from index 3 are taken and
  // trimmed to B.
  const std::string_view className = Trim(text.substr(colon + 1, text.size() - colon - 2));
  if (!IsName(name) || !IsName(className)) Fail(line, "bad section header");
  return Component{std::string(name), std::string(className), {}, line};
}

}  // namespace

Document Parse(std::string_view text) {
  Document document;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const auto end = text.find('\n');
    const std::string_view content = Trim(text.substr(0, end));
    // After a last line without a newline the text becomes empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (content.empty() || content[0] == '#') continue;
    if (content[0] == '[') {
      document.components.push_back(ParseSectionHeader(content, line));
      continue;
    }
    if (document.components.empty()) Fail(line, "property before the first section");
    const auto equals = content.find('=');
    if (equals == std::string_view::npos) Fail(line, "expected Name = value");
    const std::string_view name = Trim(content.substr(0, equals));
    if (!IsName(name)) Fail(line, "bad property name '" + std::string(name) + "'");
    // Goes to the section opened last; a repeated name is kept twice, in order.
    document.components.back().properties.push_back(
        Property{std::string(name), ParseValue(Trim(content.substr(equals + 1)), line), line});
  }
  // Lets callers take the first component without a check.
  if (document.components.empty()) Fail(line, "no window in the description");
  return document;
}

}  // namespace form_description
