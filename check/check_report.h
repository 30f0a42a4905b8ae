#pragma once
// The checker's two ways of telling its findings: lines for people, printed
// as they come, and one JSON document for scripts, printed at the end.

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>

#include "check/folder_check.h"

// The findings as one JSON document, built as they come: the checker prints
// it; the status tool embeds it in its own.
class JsonCheckReport : public CheckReport {
 public:
  explicit JsonCheckReport(const CheckOptions& options);

  void Marker(const MarkerFinding& marker) override;
  void Interval(const IntervalFinding& interval) override;
  void Budget(std::size_t bytes) override;
  void Order(const OrderFinding& order) override;
  void Slide(const SlideFinding& slide) override;
  void NeverShown(const NeverShownFinding& slide) override;
  void Finish(const Verdict& verdict) override;

  const nlohmann::ordered_json& Document() const { return document_; }

 private:
  nlohmann::ordered_json document_;
  nlohmann::ordered_json neverShown_ = nlohmann::ordered_json::array();
};

std::unique_ptr<CheckReport> MakeTextReport(std::ostream& out);
std::unique_ptr<CheckReport> MakeJsonReport(std::ostream& out, const CheckOptions& options);
