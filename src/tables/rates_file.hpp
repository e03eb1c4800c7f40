#pragma once
// The rates file of a payment period: one `name = value` line per rate, `#` beginning a note.
// Every rate of the period must be given, once, as digits with at most its field's decimals.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/period_rates.hpp"
#include "records/table_source.hpp"

namespace quorvelin {

// One rate as the file names it, with the picture of the field that holds it.
struct RateField {
  std::string name;
  int scale;             // decimals the field holds
  std::int64_t highest;  // in units of the field's last decimal
  std::string largest;   // the same, as written
  std::function<std::int64_t&(PeriodRates&)> units;
};

// Every rate of a rates file, in the order the file lists them.
std::vector<RateField> rate_fields();

// The rates of the file at `path`, or nothing, with `problem` saying what is wrong and where:
// "rates file data/r.txt, line 12: ...".
// `source`, when given, gets the file's path, size, the SHA-256 of the bytes read and the
// number of rates.
std::optional<PeriodRates> read_rates_file(const std::string& path, std::string& problem,
                                           TableSource* source = nullptr);

// The rates of a file's text; `problem` names the line as above, without the file.
std::optional<PeriodRates> parse_rates(std::string_view text, std::string& problem);

// How a run names its rates: "Rates File" beside the reference files' labels.
inline constexpr const char* kRatesFileLabel = "Rates File";

// `rates` as the text of a rates file, one line a rate.
std::string rates_file_text(const PeriodRates& rates);

}  // namespace quorvelin
