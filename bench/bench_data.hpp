#pragma once
// Claims and reference files for the benchmarks: a mix of 2017 claims as agencies bill them,
// and reference files filled to the tables' capacity with the claims' codes spread over them.
// Everything is made from a fixed seed, so every run measures the same work.

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/claim_builder.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin::bench {

// splitmix64: small, fast, and the same sequence on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool percent(int p) { return below(100) < p; }

 private:
  std::uint64_t state_;
};

inline std::string digits(long long value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Hostile claims are written over generated ones field by field.
using testing::set_field;

// The 153 groups of the five equations, four characters each ("1AFK").
inline std::vector<std::string> equation_groups() {
  struct Equation {
    char number;
    const char* therapy_levels;
  };
  constexpr Equation equations[] = {
      {'1', "KLMNP"}, {'2', "KLM"}, {'3', "KLMNP"}, {'4', "KLM"}, {'5', "K"}};
  std::vector<std::string> groups;
  for (const Equation& e : equations)
    for (char clinical : {'A', 'B', 'C'})
      for (char functional : {'F', 'G', 'H'})
        for (const char* t = e.therapy_levels; *t != 0; ++t)
          groups.push_back({e.number, clinical, functional, *t});
  return groups;
}

// The codes a claim mix draws from.
struct ClaimCodes {
  std::vector<std::string> areas;   // five characters, each with a row effective in 2017
  std::vector<std::string> groups;  // four characters of an equation group
};

// One claim of 2017: mostly full-episode final claims, some initial payments, partial
// episodes, low-utilisation episodes and outlier units; therapy visits across the recoding
// thresholds. `n` numbers the claim id.
inline ClaimRecord make_claim(Random& random, const ClaimCodes& codes, std::uint64_t n) {
  using std::to_string;
  testing::ClaimBuilder b;
  b.set("hha_claim_id", "B" + digits(static_cast<long long>(n % 100000000000ull), 11));
  b.set("hha_provider_id", to_string(100000 + random.below(900000)));
  const int kind = random.below(100);
  const bool initial = kind < 10;
  b.set("hha_tob", initial ? "322" : (kind < 15 ? "339" : "329"));
  const bool partial = !initial && random.percent(6);
  b.set("hha_pep_indicator", partial ? "Y" : "N");
  const int pep_days = partial ? 10 + random.below(40) : 0;
  if (partial) b.set("hha_pep_days", to_string(pep_days));
  b.set("hha_init_pay_indicator", random.percent(95) ? "0" : "2");
  b.set("hha_cbsa", codes.areas[random.below(static_cast<int>(codes.areas.size()))]);

  const int month = 1 + random.below(10);
  const int day = 1 + random.below(28);
  const std::string from = "2017" + digits(month, 2) + digits(day, 2);
  const std::string thru = "2017" + digits(month + 2, 2) + digits(day, 2);
  b.set("hha_serv_from_date", from);
  b.set("hha_serv_thru_date", initial ? from : thru);
  b.set("hha_admit_date", random.percent(70) ? from : "2017" + digits(month, 2) + "01");

  const std::string& group = codes.groups[random.below(static_cast<int>(codes.groups.size()))];
  b.set("hha_med_review_indicator_1", "N");
  b.set("hha_hrg_input_code_1", group + static_cast<char>('S' + random.below(6)));
  b.set("hha_hrg_no_of_days_1", to_string(partial ? pep_days : 60));
  const char* timings[] = {"1", "3", "1", "3", "0"};
  b.set("hha_episode_timing", timings[random.below(5)]);
  b.set("hha_recode_digit", random.percent(50) ? "1" : "2");
  std::string letters;
  for (int i = 0; i < 8; ++i) letters.push_back(static_cast<char>('A' + random.below(26)));
  b.set("hha_severity_letters", letters);

  // Therapy visits across the levels the recoding knows; a few episodes of under 5 visits.
  const bool low_utilisation = !initial && random.percent(8);
  const int therapy = low_utilisation ? random.below(3) : random.below(24);
  const int others[3] = {low_utilisation ? random.below(2) : 2 + random.below(14),
                         low_utilisation ? 0 : random.below(3),
                         low_utilisation ? 0 : random.below(8)};
  const std::array<int, 6> visits = {therapy - therapy / 3 - therapy / 4,
                                     therapy / 3,
                                     therapy / 4,
                                     others[0],
                                     others[1],
                                     others[2]};
  b.visits(visits);
  const bool outlier = random.percent(12);
  for (int line = 1; line <= 6; ++line) {
    b.set(testing::line_field("hha_revenue_code", line), testing::kRevenueCodes[line - 1]);
    if (outlier && visits[line - 1] > 0)
      b.set(testing::line_field("hha_revenue_qty_outl_units", line), to_string(random.below(400)));
  }
  return b.claim();
}

// Reference files filled to capacity: 6000 wage index rows (3000 areas, 2016 and 2017),
// 4000 case-mix rows (2000 codes, of which the 153 equation groups are spread evenly, the
// rest codes of no equation), 200 revenue rows (100 codes, the six claim codes spread).
struct FullCapacityFiles {
  std::vector<std::string> cbsa_lines;
  std::vector<std::string> hrg_lines;
  std::vector<std::string> rev_lines;
  ClaimCodes codes;
};

inline FullCapacityFiles full_capacity_files() {
  FullCapacityFiles files;
  Random random(2017);
  const std::size_t areas = kCbsaCapacity / 2;
  int rural_state = 1;
  for (std::size_t k = 0; k < areas; ++k) {
    const std::string area = (k % 56 == 0 && rural_state <= 53)
                                 ? "999" + digits(rural_state++, 2)
                                 : digits(10000 + static_cast<long long>(k) * 13, 5);
    const int index_2017 = 6600 + random.below(10400);
    files.cbsa_lines.push_back(area + " 20160101 " + digits(index_2017 * 985 / 1000, 6));
    files.cbsa_lines.push_back(area + " 20170101 " + digits(index_2017, 6));
    files.codes.areas.push_back(area);
  }

  const std::vector<std::string> groups = equation_groups();
  const std::size_t hrg_codes = kHrgCapacity / 2;
  std::size_t next_group = 0;
  for (std::size_t slot = 0; slot < hrg_codes; ++slot) {
    const bool is_group =
        next_group < groups.size() && slot == next_group * hrg_codes / groups.size();
    const std::string code =
        is_group ? groups[next_group++] + " " : "9" + digits(static_cast<long long>(slot), 4);
    const std::string weight = digits(5500 + random.below(30000), 6);
    for (const char* date : {"20160101", "20170101"})
      files.hrg_lines.push_back(code + " " + date + " " + weight + " " + code + " " + weight);
  }
  files.codes.groups = groups;

  const std::size_t rev_codes = kRevCapacity / 2;
  const int rates_2017[6] = {15505, 15611, 16852, 14184, 22736, 6423};
  int next_code = 0;
  for (std::size_t slot = 0; slot < rev_codes; ++slot) {
    const bool is_claim_code =
        next_code < 6 && slot == static_cast<std::size_t>(next_code) * rev_codes / 6 + 8;
    const std::string code = is_claim_code ? std::string(testing::kRevenueCodes[next_code])
                                           : digits(1000 + static_cast<long long>(slot), 4);
    const int rate = is_claim_code ? rates_2017[next_code++] : 10000 + random.below(20000);
    for (const char* date : {"20160101", "20170101"}) {
      std::string line = code + " " + date;
      const int per_visit = date[3] == '6' ? rate * 975 / 1000 : rate;
      const int per_unit = per_visit / 3;
      for (int v :
           {per_visit, per_visit * 103 / 100, per_visit * 98 / 100, per_visit * 98 * 103 / 10000,
            per_unit, per_unit * 103 / 100, per_unit * 98 / 100, per_unit * 98 * 103 / 10000})
        line += " " + digits(v, 9);
      files.rev_lines.push_back(line);
    }
  }
  return files;
}

inline void write_lines(const std::string& path, std::span<const std::string> lines) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  for (const std::string& line : lines) {
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
  }
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace quorvelin::bench
