#pragma once
// Fixed bins of amounts, the same in every run so that two runs' distributions can be set side
// by side: of the total payments of paid claims, and of the differences of a comparison.

#include <array>
#include <cstddef>
#include <string>

namespace quorvelin {

// A bin holds the amounts from `low` to `high` cents, both included.
struct AmountBin {
  long long low;
  long long high;
};

inline constexpr long long kNoLimit = 1LL << 62;

inline constexpr std::array<AmountBin, 10> kPaymentBins{{{0, 49999},
                                                         {50000, 99999},
                                                         {100000, 199999},
                                                         {200000, 299999},
                                                         {300000, 399999},
                                                         {400000, 499999},
                                                         {500000, 749999},
                                                         {750000, 999999},
                                                         {1000000, 1999999},
                                                         {2000000, kNoLimit}}};

inline constexpr std::array<AmountBin, 9> kDifferenceBins{{{-kNoLimit, -100001},
                                                           {-100000, -10001},
                                                           {-10000, -1001},
                                                           {-1000, -1},
                                                           {0, 0},
                                                           {1, 1000},
                                                           {1001, 10000},
                                                           {10001, 100000},
                                                           {100001, kNoLimit}}};

template <std::size_t N>
std::size_t bin_of(const std::array<AmountBin, N>& bins, long long cents) {
  for (std::size_t i = 0; i < N; ++i)
    if (cents <= bins[i].high) return i;
  return N - 1;
}

// "0.00 to 499.99", "20000.00 and more", "less than -1000.00", "0.00".
std::string bin_label(const AmountBin& bin);

}  // namespace quorvelin
