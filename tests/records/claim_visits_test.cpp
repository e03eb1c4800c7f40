/*
 * Runs the visit cleaning and totalling on claims whose six revenue lines come from a table. Each
 * case starts from a freshly initialised claim, fills every line's visits and units, makes one
 * call, then checks the cleaned lines and the two totals the call leaves in the claim's outputs.
 */
#include "records/claim_visits.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quorvelin {
namespace {

struct VisitsCase {
  const char* what;
  // Needs one string for each revenue line, since the loops below index it up to kRevenueLines.
  std::vector<std::string> counts;  // eight characters a line: three of visits, five of units
  std::vector<std::string> cleaned;
  // Sum of the visits of the first three lines only: 001 + 010 + 100 gives "00111", while all six
  // lines give "00333".
  const char* therapy;
  const char* total;
};

// Counts are summed digit by digit, and cleaned a line at a time: the largest sums, and a bad
// character in either count of a line.
TEST(ClaimVisits, CleansAndTotalsEveryLine) {
  // A bad character zeroes only its own count: "0051234A" keeps visits 005 and loses its units,
  // "0A500007" becomes "00000007". The "\xFF" literal is split because a hex escape would swallow
  // the digits after it.
  const std::vector<VisitsCase> cases = {
      {"every count at its largest",
       {"99999999", "99999999", "99999999", "99999999", "99999999", "99999999"},
       {"99999999", "99999999", "99999999", "99999999", "99999999", "99999999"},
       "02997",
       "05994"},
      {"therapy lines and the others",
       {"00100000", "01000000", "10000000", "00200000", "02000000", "20000000"},
       {"00100000", "01000000", "10000000", "00200000", "02000000", "20000000"},
       "00111",
       "00333"},
      {"bad units leave the visits",
       {"0051234A", "005 1234", "00500000", "005{0000", "00500000", "00500000"},
       {"00500000", "00500000", "00500000", "00500000", "00500000", "00500000"},
       "00015",
       "00030"},
      {"bad visits leave the units",
       {"0A500007", " 0500007",
        "\xFF"
        "0500007",
        "005000:7", "00500000", "00500000"},
       {"00000007", "00000007", "00000007", "00500000", "00500000", "00500000"},
       "00000",
       "00015"},
  };
  for (const VisitsCase& c : cases) {
    ClaimRecord claim;
    init_claim_record(claim);
    for (int n = 0; n < kRevenueLines; ++n)
      std::memcpy(claim.hha_revenue_data[n].hha_revenue_qty_cov_visits.digits, c.counts[n].data(),
                  8);
    clean_and_total_visits(claim);
    // Visits and units are joined again, so one comparison shows both what was zeroed and what was
    // kept.
    for (int n = 0; n < kRevenueLines; ++n) {
      const RevenueLine& line = claim.hha_revenue_data[n];
      EXPECT_EQ(std::string(line.hha_revenue_qty_cov_visits.view()) +
                    std::string(line.hha_revenue_qty_outl_units.view()),
                c.cleaned[n])
          << c.what << ", line " << n + 1;
    }
    EXPECT_EQ(claim.hha_outputs.hha_therapy_visits.view(), c.therapy) << c.what;
    EXPECT_EQ(claim.hha_outputs.hha_total_visits.view(), c.total) << c.what;
  }
}

}  // namespace
}  // namespace quorvelin
