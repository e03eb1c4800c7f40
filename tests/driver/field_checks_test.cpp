/*
 * Checks the messages that explain a claim's bad fields to a reader, without pricing anything. The
 * return code is passed in by hand, as if pricing had set it, and it shows up only in the message
 * of a field it concerns. problems_of() gathers the messages in the order they are reported, and
 * the tests compare whole lists, so an extra, missing or reordered message fails.
 */
#include "driver/field_checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/claim_builder.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::standard_claim_2017;

// Joins field name and message into strings of its own, so the list does not depend on how long
// the views passed to the callback stay valid.
std::vector<std::string> problems_of(const ClaimRecord& claim, std::string_view rtc = "00") {
  std::vector<std::string> out;
  for_each_field_problem(claim, rtc, [&](const FieldCheck& check, std::string_view message) {
    out.push_back(std::string(check.field) + ": " + std::string(message));
  });
  return out;
}

TEST(FieldChecks, EachRuleNamesItsFieldAndValueAndOnlyWhereItApplies) {
  EXPECT_EQ(problems_of(standard_claim_2017().claim()), std::vector<std::string>{});
  // One field is changed in a claim that has no problems, so exactly one message is expected. The
  // return code is an input: with 00 the text ends after the problem, and with a code that belongs
  // to the field it ends in "return code" and that number.
  struct Case {
    const char* field;
    const char* value;
    const char* rtc;  // the return code the pricing set
    const char* problem;
  };
  const Case cases[] = {
      {"hha_serv_from_date", "20170399", "00",
       "hha_serv_from_date: From date 20170399 is not a calendar date"},
      {"hha_serv_thru_date", "", "40", "hha_serv_thru_date: Through date is blank: return code 40"},
      {"hha_serv_thru_date", "20170229", "00",
       "hha_serv_thru_date: Through date 20170229 is not a calendar date"},
      {"hha_admit_date", "19991231", "40",
       "hha_admit_date: Admission date 19991231 is before 20001001, the first date priced: "
       "return code 40"},
      {"hha_admit_date", "20170302", "40",
       "hha_admit_date: Admission date 20170302 is after the from date 20170301: return code 40"},
      {"hha_tob", "321", "10",
       "hha_tob: Type of bill 321 is not on the lists of bill types priced: return code 10"},
      {"hha_cbsa", "1018", "30", "hha_cbsa: CBSA code 1018 is not 5 characters: return code 30"},
      {"hha_pep_indicator", "X", "20",
       "hha_pep_indicator: Partial episode indicator X is not Y or N: return code 20"},
      {"hha_init_pay_indicator", "A", "00",
       "hha_init_pay_indicator: Initial payment indicator A is not 0, 1, 2 or 3"},
      {"hha_hrg_input_code_1", "", "75", "hha_hrg_input_code_1: HRG code is blank: return code 75"},
      {"hha_hrg_no_of_days_1", "061", "16",
       "hha_hrg_no_of_days_1: HRG days 061 is more than 60: return code 16"},
      {"hha_med_review_indicator_1", "X", "25",
       "hha_med_review_indicator_1: Medical review indicator X is not Y or N: return code 25"},
      {"hha_revenue_earliest_date_1", "2017", "00",
       "hha_revenue_earliest_date_1: Physical therapy earliest visit date 2017 is not a "
       "calendar date"},
  };
  for (const Case& c : cases) {
    ClaimBuilder b = standard_claim_2017();
    b.chars(c.field, c.value);
    EXPECT_EQ(problems_of(b.claim(), c.rtc), std::vector<std::string>{c.problem})
        << c.field << " " << c.value;
  }
  // A leap day is a calendar date; an earliest date of zeros means no visit.
  ClaimBuilder leap = standard_claim_2017();
  leap.chars("hha_serv_thru_date", "20160229").chars("hha_revenue_earliest_date_3", "00000000");
  EXPECT_EQ(problems_of(leap.claim(), "00"), std::vector<std::string>{});
  // Visits covered 01X count as none: the HRG code is not required for 4 visits.
  ClaimBuilder four = standard_claim_2017();
  // If 01X counted as even one visit, the total would reach 5 and the blank HRG code would be
  // reported as well. The single message shows that the total stayed at 4.
  four.visits({0, 0, 0, 4, 0, 0}).chars("hha_revenue_qty_cov_visits_1", "01X");
  four.chars("hha_hrg_input_code_1", "");
  EXPECT_EQ(problems_of(four.claim(), "00"),
            std::vector<std::string>{
                "hha_revenue_qty_cov_visits_1: Physical therapy visits 01X is not a number"});
  // An initial payment needs the HRG code whatever its visits; its PEP indicator is not read.
  ClaimBuilder initial = standard_claim_2017();
  // Code 70 here takes the place of the 75 used for a final claim, and the message names the HRG
  // code in both cases. The blank indicator must add no second message.
  initial.chars("hha_tob", "322").chars("hha_hrg_input_code_1", "").chars("hha_pep_indicator", "");
  EXPECT_EQ(problems_of(initial.claim(), "70"),
            std::vector<std::string>{"hha_hrg_input_code_1: HRG code is blank: return code 70"});
}

TEST(FieldChecks, ABlankClaimNamesEveryBlankFieldAtOnce) {
  // Code 10 is attached to the type of bill alone, while the other blank fields are listed without
  // a code. The HRG code is absent from the list, since the claim has no visits and its bill type
  // is not that of an initial payment.
  ClaimBuilder blank;
  EXPECT_EQ(problems_of(blank.claim(), "10"),
            (std::vector<std::string>{
                "hha_tob: Type of bill is blank: return code 10",
                "hha_serv_from_date: From date is blank",
                "hha_serv_thru_date: Through date is blank",
                "hha_admit_date: Admission date is blank",
                "hha_cbsa: CBSA code is blank",
                "hha_init_pay_indicator: Initial payment indicator is blank (0, 1, 2 or 3)",
            }));
}

TEST(FieldChecks, AReturnCodeNamesTheFieldItConcerns) {
  // Each code leads to one field, even where several can cause it: 40 points to the from date,
  // though a bad through or admission date gives 40 too. 00 and 80 name no field and return empty
  // text.
  const std::pair<const char*, const char*> cases[] = {
      {"10", "hha_tob"},
      {"40", "hha_serv_from_date"},
      {"30", "hha_cbsa"},
      {"75", "hha_hrg_input_code_1"},
      {"16", "hha_hrg_no_of_days_1"},
      {"00", ""},
      {"80", ""},
  };
  for (const auto& [rtc, field] : cases) EXPECT_EQ(field_of_return_code(rtc), field) << rtc;
}

}  // namespace
}  // namespace quorvelin
