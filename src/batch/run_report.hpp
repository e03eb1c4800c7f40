#pragma once
// `--report FILE.html`: one page that holds everything it shows (inline CSS and SVG, no script,
// nothing loaded from elsewhere): the run's facts and its charts, with exact decimals.

#include <string>

#include "batch/compare_summary.hpp"
#include "batch/run_summary.hpp"

namespace quorvelin {

// A priced run: claims and payments by return code, the distribution of payments, the shares of
// low-utilisation, outlier and partial-episode payments, the areas paid most.
std::string price_report_html(const RunFacts& facts, const CompareTally& tally, double seconds,
                              bool complete);
// A comparison: the totals, the distribution of differences, the areas and groups that gain and
// lose most, and the claims whose return code changed.
std::string compare_report_html(const RunFacts& facts, const CompareTally& tally, double seconds,
                                bool complete);

}  // namespace quorvelin
