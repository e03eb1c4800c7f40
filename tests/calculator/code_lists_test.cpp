// The rural-area test and the bill-type tests answer from tables built out of their lists; a
// literal compare with each listed code must give the same answer for every code.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "records/bill_types.hpp"
#include "records/rural_areas.hpp"

namespace quorvelin {
namespace {

template <std::size_t N, typename List>
bool listed_by_literal_compare(const Text<N>& code, const List& list) {
  for (std::string_view listed : list)
    if (std::memcmp(code.chars, listed.data(), N) == 0) return true;
  return false;
}

template <std::size_t N>
Text<N> text_of(const std::string& chars) {
  Text<N> text;
  std::memcpy(text.chars, chars.data(), N);
  return text;
}

// Each listed code with one character changed to each of `replacements`.
void add_near_misses(std::vector<std::string>& codes, const std::vector<std::string>& listed,
                     std::string_view replacements) {
  for (const std::string& code : listed)
    for (std::size_t i = 0; i < code.size(); ++i)
      for (char c : replacements) {
        std::string near = code;
        near[i] = c;
        codes.push_back(near);
      }
}

void add_random_codes(std::vector<std::string>& codes, std::size_t width, unsigned seed) {
  std::mt19937 random(seed);
  for (int n = 0; n < 20000; ++n) {
    std::string code(width, ' ');
    for (char& c : code) c = static_cast<char>(random() % 256);
    codes.push_back(code);
  }
}

// Every code "50000" to "50999" and "99900" to "99999", near misses of each listed code (one
// character changed to a neighbour, a blank, a sign or hex FF), and random bytes.
std::vector<std::string> area_codes_to_try() {
  std::vector<std::string> codes;
  for (int n = 0; n < 1000; ++n) {
    char digits[4];
    std::snprintf(digits, sizeof(digits), "%03d", n);
    codes.push_back(std::string("50") + digits);
    codes.push_back(std::string("99") + digits);
  }
  const auto listed = listed_rural_area_codes();
  add_near_misses(codes, {listed.begin(), listed.end()}, std::string_view("0469 {}\xFF\0A", 10));
  add_random_codes(codes, 5, 5);
  return codes;
}

TEST(CodeLists, RuralAreaAsTheLiteralCompare) {
  ASSERT_EQ(listed_rural_area_codes().size(), 50u);
  int rural = 0;
  for (const std::string& chars : area_codes_to_try()) {
    const Text<5> code = text_of<5>(chars);
    const bool expected = std::memcmp(code.chars, "999", 3) == 0 ||
                          listed_by_literal_compare(code, listed_rural_area_codes());
    EXPECT_EQ(is_rural_area(code), expected) << "code \"" << chars << "\"";
    rural += expected ? 1 : 0;
  }
  EXPECT_GT(rural, 150);  // the 999 codes and every listed code were among them
}

TEST(CodeLists, BillTypesAsTheLiteralCompare) {
  std::vector<std::string> types;
  for (std::string_view listed : kFinalClaimBillTypes) types.emplace_back(listed);
  for (std::string_view listed : kInitialPaymentBillTypes) types.emplace_back(listed);
  add_near_misses(types, std::vector<std::string>(types), std::string_view("0239Gg \xFF\0", 9));
  add_random_codes(types, 3, 3);
  for (const std::string& chars : types) {
    const Text<3> tob = text_of<3>(chars);
    EXPECT_EQ(is_final_claim_bill(tob), listed_by_literal_compare(tob, kFinalClaimBillTypes))
        << "type \"" << chars << "\"";
    EXPECT_EQ(is_initial_payment_bill(tob),
              listed_by_literal_compare(tob, kInitialPaymentBillTypes))
        << "type \"" << chars << "\"";
  }
}

}  // namespace
}  // namespace quorvelin
