/*
 * Reads the rates of a payment period from name = value text and writes them back in the same
 * form. Both directions work from rate_fields, whose entries pair a name and its limits with a
 * function that reaches the matching amount in a PeriodRates. read_rates_file bounds and reads the
 * bytes, parse_rates matches each line to an entry, and rate_value turns the digits into whole
 * units without floating point. The first problem found ends the work with a message and no rates.
 */
#include "tables/rates_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "records/decimal.hpp"
#include "records/regular_file.hpp"
#include "tables/file_digest.hpp"

namespace quorvelin {
namespace {

// A rates file is a few dozen lines; anything much larger is some other file.
constexpr std::size_t kLargestRatesFile = 64 * 1024;

// Takes the scale and the ceiling from the amount's own type, so the limits checked are those of
// the field being filled. The function it stores returns a reference to the units: parse_rates
// writes through it and rates_file_text reads through it.
template <typename A>
RateField field_of(std::string name, std::function<A&(PeriodRates&)> amount) {
  return {std::move(name), A::scale, A::highest, Decimal(A::highest, A::scale).to_string(),
          [amount](PeriodRates& r) -> std::int64_t& { return amount(r).units; }};
}

std::string_view trimmed(std::string_view text) {
  // The carriage return counts as blank, so lines ending in CR LF read the same as lines ending in
  // LF.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Text as a message may quote it: bytes that are not printable become '?'.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  // Bytes above '~' fail this test whether char is signed or not: they are either negative or too
  // large.
  for (char c : text.substr(0, 40)) out += (c >= ' ' && c <= '~') ? c : '?';
  if (text.size() > 40) out += "...";
  return out + "\"";
}

// The value's units at the field's scale, or why it is not one.
std::optional<std::int64_t> rate_value(std::string_view text, const RateField& field,
                                       std::string& why) {
  const std::size_t point = text.find('.');
  // Without a point the position is npos, and substr then takes the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view s) {
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // A point needs digits on both sides, so "5." and ".5" are refused, as are signs, inner blanks
  // and a second point.
  if (whole.empty() || !digits(whole) || !digits(decimals) ||
      (point != std::string_view::npos && decimals.empty())) {
    why = quoted(text) + " is not a rate: write digits with a decimal point, such as " +
          field.largest;
    return std::nullopt;
  }
  // Surplus decimals are refused, not rounded, even when they are zeros: at scale 2, "1.500" is
  // turned down.
  if (decimals.size() > static_cast<std::size_t>(field.scale)) {
    why = quoted(text) + " has " + std::to_string(decimals.size()) + " decimals; " + field.name +
          " holds " + std::to_string(field.scale);
    return std::nullopt;
  }
  std::int64_t units = 0;
  bool too_large = false;
  // The ceiling is tested before each multiplication, so a long run of digits stops growing the
  // units once they have passed the field's highest value.
  const auto add_digit = [&](char c) {
    if (units > field.highest) too_large = true;
    if (!too_large) units = units * 10 + (c - '0');
  };
  for (char c : whole) add_digit(c);
  for (char c : decimals) add_digit(c);
  // Pads to the field's scale so that the result counts its last decimal: at scale 2, "12.5" goes
  // through 1, 12 and 125 to 1250.
  for (std::size_t n = decimals.size(); n < static_cast<std::size_t>(field.scale); ++n)
    add_digit('0');
  // add_digit tests the units before it adds a digit, so the last digit added is only checked
  // here.
  if (too_large || units > field.highest) {
    why = quoted(text) + " is more than " + field.largest + ", the most " + field.name + " holds";
    return std::nullopt;
  }
  return units;
}

}  // namespace

// This order is the one rates_file_text writes in and the one in which a missing rate is looked
// for. Reading goes by name, so the lines of a file may come in any order.
std::vector<RateField> rate_fields() {
  using R = PeriodRates;
  std::vector<RateField> fields;
  const struct {
    const char* name;
    EpisodeRateRow R::*row;
  } rows[] = {{"submitted_urban", &R::submitted_urban},
              {"submitted_rural", &R::submitted_rural},
              {"other_urban", &R::other_urban},
              {"other_rural", &R::other_rural}};
  for (const auto& row : rows) {
    // The functions capture this pointer to member by value, as they outlive both the loop and the
    // local array.
    auto member = row.row;
    fields.push_back(
        field_of<EpisodeRate>(std::string("episode_rate_") + row.name,
                              [member](R& r) -> EpisodeRate& { return (r.*member).episode_rate; }));
    fields.push_back(field_of<OutlierLossAmount>(
        std::string("outlier_loss_amt_") + row.name,
        [member](R& r) -> OutlierLossAmount& { return (r.*member).outlier_loss_amt; }));
  }
  fields.push_back(
      field_of<WageShare>("labor_share", [](R& r) -> WageShare& { return r.labor_share; }));
  fields.push_back(
      field_of<WageShare>("nonlabor_share", [](R& r) -> WageShare& { return r.nonlabor_share; }));
  const char* columns[kSupplyColumns] = {"rural_submitted", "rural_other", "urban_submitted",
                                         "urban_other"};
  // Names count levels from 1 and the array from 0: supply_amounts[0][2] is
  // supply_amt_1_urban_submitted. The column names must stay in the order of the array's columns.
  for (int level = 0; level < kSupplyRows; ++level)
    for (int column = 0; column < kSupplyColumns; ++column)
      fields.push_back(field_of<SupplyAmount>(
          "supply_amt_" + std::to_string(level + 1) + "_" + columns[column],
          [level, column](R& r) -> SupplyAmount& { return r.supply_amounts[level][column]; }));
  fields.push_back(field_of<AddOnFactor>("add_on_factor_pt",
                                         [](R& r) -> AddOnFactor& { return r.add_on_factor_pt; }));
  fields.push_back(field_of<AddOnFactor>("add_on_factor_slp",
                                         [](R& r) -> AddOnFactor& { return r.add_on_factor_slp; }));
  fields.push_back(field_of<AddOnFactor>("add_on_factor_sn",
                                         [](R& r) -> AddOnFactor& { return r.add_on_factor_sn; }));
  return fields;
}

std::optional<PeriodRates> parse_rates(std::string_view text, std::string& problem) {
  const std::vector<RateField> fields = rate_fields();
  std::vector<std::size_t> given_on(fields.size(), 0);  // line of each rate, 0: not yet
  PeriodRates rates{};
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes all the text that is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string at = "line " + std::to_string(line_number) + ": ";
    // The note is cut before trimming, so blanks between a value and its '#' go too. A line
    // holding only a note becomes empty and is skipped, but it still counts in the line numbers.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problem = at + quoted(line) + " is not a rate; write name = value";
      return std::nullopt;
    }
    const std::string_view name = trimmed(line.substr(0, equals));
    // Only the first '=' divides the line; a second one stays in the value, where rate_value
    // refuses it.
    const std::string_view value = trimmed(line.substr(equals + 1));
    std::size_t n = 0;
    while (n < fields.size() && fields[n].name != name) ++n;
    if (n == fields.size()) {
      problem = at + quoted(name) + " is not a rate of the period (they are listed in " +
                "data/rates-2017.txt)";
      return std::nullopt;
    }
    if (given_on[n] != 0) {
      problem = at + fields[n].name + " is given again; line " + std::to_string(given_on[n]) +
                " gave it first";
      return std::nullopt;
    }
    std::string why;
    const std::optional<std::int64_t> units = rate_value(value, fields[n], why);
    if (!units) {
      problem = at + fields[n].name + ": " + why;
      return std::nullopt;
    }
    fields[n].units(rates) = *units;
    given_on[n] = line_number;
  }
  // Checked once all lines are read; only the first rate missing, in field order, is named.
  for (std::size_t n = 0; n < fields.size(); ++n) {
    if (given_on[n] == 0) {
      problem = "no line gives " + fields[n].name + "; every rate of the period is needed";
      return std::nullopt;
    }
  }
  return rates;
}

std::optional<PeriodRates> read_rates_file(const std::string& path, std::string& problem,
                                           TableSource* source) {
  const std::string lead = "rates file " + path + ": ";
  RegularFile file = open_regular_file(path);
  if (file.fd < 0) {
    problem = lead + (file.problem.empty() ? std::strerror(file.error) : file.problem);
    return std::nullopt;
  }
  std::string text;
  if (file.size > kLargestRatesFile) {
    ::close(file.fd);
    problem = lead + "it holds " + std::to_string(file.size) +
              " bytes; a rates file is a few lines of name = value";
    return std::nullopt;
  }
  // One byte more than the limit: a file that grew after its size was taken shows itself by
  // filling the extra byte, while one of exactly 65536 bytes is still accepted.
  text.resize(kLargestRatesFile + 1);
  std::size_t have = 0;
  for (;;) {
    const ssize_t n = ::read(file.fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is made before the close, which may change errno.
      problem = lead + std::strerror(errno);
      ::close(file.fd);
      return std::nullopt;
    }
    // Ends at the end of the file or with a full buffer; a short read goes round again for the
    // rest.
    if (n == 0 || have + static_cast<std::size_t>(n) == text.size()) {
      have += static_cast<std::size_t>(n);
      break;
    }
    have += static_cast<std::size_t>(n);
  }
  ::close(file.fd);
  if (have > kLargestRatesFile) {
    problem = lead + "it is larger than a rates file, a few lines of name = value";
    return std::nullopt;
  }
  // Cut to the bytes read, or the zero bytes left in the buffer would be parsed and hashed as
  // well.
  text.resize(have);
  // parse_rates does not know the path, so it is put in front here: a comma joins it to a message
  // that begins with a line number, a colon to one about the whole file.
  std::optional<PeriodRates> rates = parse_rates(text, problem);
  if (!rates)
    problem = "rates file " + path + (problem.starts_with("line ") ? ", " : ": ") + problem;
  else if (source != nullptr)
    *source = {kRatesFileLabel, path, have, sha256_hex(text), rate_fields().size()};
  return rates;
}

std::string rates_file_text(const PeriodRates& rates) {
  // The field functions take a PeriodRates they may change, so a const one is read through a copy.
  PeriodRates copy = rates;
  std::string text;
  for (const RateField& field : rate_fields())
    text += field.name + " = " + Decimal(field.units(copy), field.scale).to_string() + "\n";
  return text;
}

}  // namespace quorvelin
