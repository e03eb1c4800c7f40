/*
 * Checks how a case-mix episode is paid in its four forms: whole or partial, with one entry or
 * several, which the trace numbers 0 to 3 and the claim reports as 00, 07, 09 and 12. Fixed
 * examples pin down the cents, and a randomised test recomputes the same amounts with exact
 * decimals. An entry's payment is its wage-adjusted amount plus a supply amount, and the last
 * tests check how that supply amount is chosen. Rounding happens at several steps, so the order of
 * those steps is part of what is expected.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "calculator_case.hpp"
#include "exact_reference.hpp"

namespace quorvelin::testing {
namespace {

struct PartialCase {
  const char* days;
  const char* proportion;
  const char* payment;
};

// The base the other examples build on: 2348.17 + 641.80 = 2989.97 for the rate, plus 14.16 for
// supplies, gives 3004.13.
TEST(EpisodeVariants, FullEpisodeOneEntry) {
  CalculatorCase c;
  c.price();
  const EntryTrace& t = c.trace.entries[0];
  EXPECT_EQ(t.weighted_amount.to_string(), "2989.97");
  EXPECT_EQ(t.labor_amount.to_string(), "2348.17");
  EXPECT_EQ(t.nonlabor_amount.to_string(), "641.80");
  EXPECT_EQ(t.supply_amount.to_string(), "14.16");
  EXPECT_EQ(t.payment.to_string(), "3004.13");
  EXPECT_EQ(c.get("hha_hrg_pay_1"), "3004.13");
  EXPECT_EQ(c.get("hha_total_payment"), "3004.13");
  EXPECT_EQ(c.get("hha_outlier_payment"), "0.00");
  EXPECT_EQ(c.trace.episode_type, 0);
  EXPECT_EQ(c.get("hha_rtc"), "00");
}

// The share of 60 days is rounded to six decimals first and then applied to the full 3004.13,
// supplies included. For 31 days, 31 / 60 = 0.516667 and the payment is 1552.13; for 30 days the
// product is 1502.065, which rounds up to 1502.07. No days pay nothing, yet the claim still
// returns 09.
TEST(EpisodeVariants, PartialEpisodeOneEntryIsProratedByDays) {
  const PartialCase cases[] = {{"31", "0.516667", "1552.13"},
                               {"30", "0.500000", "1502.07"},
                               {"1", "0.016667", "50.07"},
                               {"0", "0.000000", "0.00"},
                               {"60", "1.000000", "3004.13"}};
  for (const PartialCase& e : cases) {
    CalculatorCase c;
    c.set("hha_pep_indicator", "Y").set("hha_hrg_no_of_days_1", e.days).price();
    EXPECT_EQ(c.trace.entries[0].proportion.to_string(), e.proportion) << e.days;
    EXPECT_EQ(c.get("hha_hrg_pay_1"), e.payment) << e.days;
    EXPECT_EQ(c.get("hha_total_payment"), e.payment) << e.days;
    EXPECT_EQ(c.trace.episode_type, 2) << e.days;
    EXPECT_EQ(c.get("hha_rtc"), "09") << e.days;
  }
}

// Without an input code the partial-episode indicator has no effect: the type stays 0 and the
// return code 00, not 2 and 09.
TEST(EpisodeVariants, PartialEpisodeWithoutCodePricesNothing) {
  CalculatorCase c;
  c.set("hha_pep_indicator", "Y").set("hha_hrg_input_code_1", "").price();
  EXPECT_EQ(c.get("hha_total_payment"), "0.00");
  EXPECT_EQ(c.trace.episode_type, 0);
  EXPECT_FALSE(c.trace.entries[0].priced);
  EXPECT_EQ(c.get("hha_rtc"), "00");
}

// The days prorate the rate but not the supplies, which each entry receives in full. Entry 1 gets
// 2989.97 * 30 / 60 = 1494.99 plus 14.16, and entry 2 gets 1.2 * 2989.97 * 30 / 60 = 1793.98 plus
// 51.15.
TEST(EpisodeVariants, SeveralEntriesEachPaidForItsDays) {
  CalculatorCase c;
  c.entry(1, "1AFKS", "30", "1.0000");
  c.entry(2, "1AFKT", "30", "1.2000");
  c.price();
  EXPECT_EQ(c.trace.entries[0].weighted_amount.to_string(), "1494.99");
  EXPECT_EQ(c.trace.entries[1].weighted_amount.to_string(), "1793.98");
  EXPECT_EQ(c.trace.entries[1].supply_amount.to_string(), "51.15");
  EXPECT_EQ(c.get("hha_hrg_pay_1"), "1509.15");
  EXPECT_EQ(c.get("hha_hrg_pay_2"), "1845.13");
  EXPECT_EQ(c.get("hha_total_payment"), "3354.28");
  EXPECT_EQ(c.trace.episode_type, 1);
  EXPECT_EQ(c.get("hha_rtc"), "07");
}

// Two steps, each rounded to cents: first the episode is cut to its 40 days, 2989.97 * 40 / 60 =
// 1993.31, then the entry takes its share, 1993.31 * 20 / 40 = 996.655, which rounds to 996.66.
// Supplies are again added in full, giving 1010.82.
TEST(EpisodeVariants, PartialEpisodeOfSeveralEntries) {
  CalculatorCase c;
  c.entry(1, "1AFKS", "20", "1.0000");
  c.entry(2, "1AFKT", "20", "1.2000");
  c.set("hha_pep_indicator", "Y").set("hha_pep_days", "40").price();
  EXPECT_EQ(c.trace.entries[0].pep_weighted_amount.to_string(), "1993.31");
  EXPECT_EQ(c.trace.entries[1].pep_weighted_amount.to_string(), "2391.98");
  EXPECT_EQ(c.trace.entries[0].weighted_amount.to_string(), "996.66");
  EXPECT_EQ(c.trace.entries[1].weighted_amount.to_string(), "1195.99");
  EXPECT_EQ(c.get("hha_hrg_pay_1"), "1010.82");
  EXPECT_EQ(c.get("hha_hrg_pay_2"), "1247.14");
  EXPECT_EQ(c.get("hha_total_payment"), "2257.96");
  EXPECT_EQ(c.trace.episode_type, 3);
  EXPECT_EQ(c.get("hha_rtc"), "12");
}

TEST(EpisodeVariants, FirstBlankEntryEndsThePricing) {
  for (const char* pep : {"N", "Y"}) {
    CalculatorCase c;
    c.entry(1, "1AFKS", "15", "1.0000");
    c.entry(2, "1AFKS", "15", "1.0000");
    // Entry 3 stays blank, so this filled entry lies behind a gap and must be left unpriced.
    c.entry(4, "1AFKS", "15", "1.0000");
    // The partial-episode days are needed in the Y round, where several entries with days 000
    // would be rejected before any pricing. They play no part in the N round.
    c.set("hha_pep_indicator", pep).set("hha_pep_days", "45").price();
    EXPECT_NE(c.get("hha_hrg_pay_2"), "0.00") << pep;
    for (int n = 3; n <= 6; ++n)
      EXPECT_EQ(c.get("hha_hrg_pay_" + std::to_string(n)), "0.00") << pep << n;
    EXPECT_EQ(c.trace.entries[1].days, 15) << pep;
    EXPECT_FALSE(c.trace.entries[3].priced) << pep;
  }
}

// A day count that is not three digits is priced as no days, as the days total leaves it out.
TEST(EpisodeVariants, NonDigitDaysArePricedAsNone) {
  CalculatorCase c;
  c.entry(1, "1AFKS", "30", "1.0000");
  c.entry(2, "1AFKT", "30", "1.2000");
  c.raw("hha_hrg_no_of_days_2", "0A0").price();
  EXPECT_EQ(c.trace.entries[1].weighted_amount.to_string(), "0.00");
  // Just the supply amount remains, because it does not depend on the days.
  EXPECT_EQ(c.get("hha_hrg_pay_2"), "51.15");
}

// The amounts of every variant against the same pricing in exact arithmetic, for weights,
// days, partial-episode days and wage indexes from zero to the widest their fields hold.
TEST(EpisodeVariants, AmountsAreThoseOfExactArithmetic) {
  using Cents = WorkNumber<9, 2>;
  // The fixed seed repeats the same 3000 claims on each run, so the number printed with a failure
  // identifies the claim.
  std::mt19937_64 random(2017);
  const Decimal rate = Decimal::parse("2989.97");
  const Decimal sixty = Decimal::of(60);
  // Returns 0 and the widest value in about one draw in eight each, and otherwise a number from 0
  // to the widest, so the limits are tried often.
  auto pick = [&](long long widest) {
    const long long r = static_cast<long long>(random() % 8);
    return r == 0 ? 0 : (r == 1 ? widest : static_cast<long long>(random() % (widest + 1)));
  };
  for (int n = 0; n < 3000; ++n) {
    CalculatorCase c;
    const int entries = 1 + static_cast<int>(random() % 6);
    const bool partial = random() % 2 == 0;
    // From 1 to 999 and never 0, since the partial-episode days are a divisor below and zero days
    // would reject a claim of several entries.
    const long long pep_days = 1 + pick(998);
    const Decimal wage_index(pick(999999), 4);
    c.wage.hold_cbsa_wageind.store(wage_index);
    c.set("hha_pep_indicator", partial ? "Y" : "N");
    c.set("hha_pep_days", std::to_string(pep_days));
    // Each entry draws from what the earlier ones left, so the days of a claim never add up to
    // more than 60. Later entries often get 0 days, which is a case worth having.
    long long days_left = 60;
    for (int e = 1; e <= entries; ++e) {
      const long long days = pick(days_left);
      days_left -= days;
      c.entry(e, "1AFKS", std::to_string(days), Decimal(pick(999999), 4).to_string());
    }
    c.price();
    Cents total;
    for (int e = 0; e < entries; ++e) {
      const CaseMixEntry& entry = c.claim.hha_hrg_data[e];
      // Weight and days are read back from the claim, so the expected amounts use the values as
      // its fields hold them.
      const Decimal weight = entry.hha_hrg_wgts.value();
      const Decimal days = Decimal::of(entry.hha_hrg_no_of_days.whole());
      Cents weighted;
      Cents pep_weighted;
      // A single entry is weighted at the full rate whatever its days; when the episode is
      // partial, the days come in later through the proportion.
      if (entries == 1) {
        weighted = (weight * rate).round(2);
      } else if (!partial) {
        weighted = divide_round(days * weight * rate, sixty, 2);
      } else {
        pep_weighted = divide_round(Decimal::of(pep_days) * weight * rate, sixty, 2);
        // Starts from the amount already rounded to cents. Going straight from the rate to the
        // entry's share would differ by a cent in some claims.
        weighted = divide_round(pep_weighted.value() * days, Decimal::of(pep_days), 2);
      }
      const ExactWageAdjusted adjusted = wage_adjust_exact(weighted, wage_index);
      const Cents labor = adjusted.labor;
      const Cents nonlabor = adjusted.nonlabor;
      const EntryTrace& t = c.trace.entries[e];
      // The supply amount is taken from the trace, so this test does not check its choice; the
      // supply tests below do.
      Cents pay = labor.value() + nonlabor.value() + t.supply_amount;
      if (entries == 1 && partial) {
        const WorkNumber<10, 6> proportion = divide_round(days, sixty, 6);
        EXPECT_EQ(t.proportion.to_string(), proportion.value().to_string());
        pay = (pay.value() * proportion).round(2);
      }
      // Adds the signed amount after any proration; the sum is what the outlier step receives as
      // the episode's pay.
      total = total.value() + pay.value();
      EXPECT_EQ(t.weighted_amount.to_string(), weighted.value().to_string()) << n << " " << e;
      EXPECT_EQ(t.pep_weighted_amount.to_string(), pep_weighted.value().to_string()) << n;
      EXPECT_EQ(t.labor_amount.to_string(), labor.value().to_string()) << n << " " << e;
      EXPECT_EQ(t.nonlabor_amount.to_string(), nonlabor.value().to_string()) << n << " " << e;
      EXPECT_EQ(t.payment.to_string(), pay.value().to_string()) << n << " " << e;
      // The trace is compared with its sign, the claim's own field with the absolute value.
      EXPECT_EQ(entry.hha_hrg_pay.value(), pay.value().abs()) << n << " " << e;
    }
    EXPECT_EQ(c.trace.outlier.episode_pay_total.to_string(), total.value().to_string()) << n;
  }
}

struct SupplyCase {
  const char* cbsa;
  const char* indicator;
  char fifth;
  const char* amount;
};

// The fifth character may be a letter or a digit: S and 1 give the same amount, as do X and 6. A
// 7, another letter or a lower-case s gives none. Unlike the episode rate, which falls back to the
// lower figure, the supply amount is zero for an indicator of blank or 4.
TEST(SupplyAmounts, BySeverityAreaAndQualityData) {
  const SupplyCase cases[] = {
      {"10180", "0", 'S', "14.16"},  {"10180", "0", '1', "14.16"},  {"10180", "0", 'X', "554.79"},
      {"10180", "0", '6', "554.79"}, {"10180", "3", 'W', "315.05"}, {"99901", "1", 'T', "52.68"},
      {"99901", "2", 'T', "51.65"},  {"50183", "1", 'T', "52.68"},  {"999ZZ", "1", 'T', "52.68"},
      {"50003", "1", 'T', "51.15"},  {"10180", "0", '7', "0.00"},   {"10180", "0", 'A', "0.00"},
      {"10180", "0", 's', "0.00"},   {"10180", " ", 'S', "0.00"},   {"10180", "4", 'S', "0.00"},
  };
  for (const SupplyCase& e : cases) {
    CalculatorCase c;
    std::string code = "1AFK";
    code += e.fifth;
    // Just the output code changes while the input code stays 1AFKS, which shows that the priced
    // code decides the supply amount.
    c.set("hha_hrg_output_code_1", code).set("hha_cbsa", e.cbsa);
    c.raw("hha_init_pay_indicator", e.indicator).price();
    EXPECT_EQ(c.trace.entries[0].supply_amount.to_string(), e.amount)
        << e.cbsa << " '" << e.indicator << "' " << e.fifth;
  }
}

TEST(SupplyAmounts, EveryCellOfTheTable) {
  // Columns: rural "0", rural "2", urban "0", urban "2".
  const char* table[6][4] = {
      {"14.59", "14.30", "14.16", "13.89"},     {"52.68", "51.65", "51.15", "50.15"},
      {"144.46", "141.63", "140.24", "137.51"}, {"214.62", "210.42", "208.35", "204.30"},
      {"330.96", "324.47", "321.29", "315.05"}, {"569.21", "558.06", "554.79", "541.85"}};
  const char letters[] = "STUVWX";
  for (int level = 0; level < 6; ++level) {
    for (int column = 0; column < 4; ++column) {
      CalculatorCase c;
      c.set("hha_hrg_output_code_1", std::string("1AFK") + letters[level]);
      // Columns 0 and 1 are rural and 2 and 3 urban, while the even ones carry indicator 0 and the
      // odd ones 2. Level 1 in column 3, for example, is letter T, urban, indicator 2: 50.15.
      c.set("hha_cbsa", column < 2 ? "99905" : "10180");
      c.set("hha_init_pay_indicator", column % 2 == 0 ? "0" : "2").price();
      EXPECT_EQ(c.trace.entries[0].supply_amount.to_string(), table[level][column])
          << letters[level] << column;
    }
  }
}

TEST(SupplyAmounts, WithoutAmountTheRateAlonePays) {
  CalculatorCase c;
  c.set("hha_init_pay_indicator", "4").price();
  EXPECT_EQ(c.trace.episode_rate.to_string(), "2931.63");
  EXPECT_EQ(c.get("hha_total_payment"), "2931.63");
}

// Z matches no level, so the 14.16 found for entry 1 is still in place when entry 2 is priced. The
// result depends on the order of the entries: on a first entry such a code gives 0.00.
TEST(SupplyAmounts, LaterEntryWithoutAmountReusesTheEarlierOne) {
  CalculatorCase c;
  c.entry(1, "1AFKS", "30", "1.0000");
  c.entry(2, "1AFKZ", "30", "1.0000");
  c.price();
  EXPECT_EQ(c.trace.entries[1].supply_amount.to_string(), "14.16");
}

}  // namespace
}  // namespace quorvelin::testing
