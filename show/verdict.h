#pragma once
// The checker's verdict on a slide folder, as the checker reports it and
// the status tool passes it on: its outcome's name is part of both tools'
// JSON and of the status tool's metrics.

#include <string>
#include <string_view>

struct Verdict {
  enum class Kind { Clean, ErrorBox, Refusal };
  Kind kind = Kind::Clean;
  std::string text;
};

// "clean", "error_box" or "refusal".
constexpr std::string_view VerdictOutcome(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Kind::Clean:
      return "clean";
    case Verdict::Kind::ErrorBox:
      return "error_box";
    case Verdict::Kind::Refusal:
      return "refusal";
  }
  return "clean";
}
