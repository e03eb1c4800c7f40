#pragma once
// Which calculator prices a claim, by the period its through date falls in.

#include <cstddef>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

// The wage-index result the calculator of a period takes as its third area.
enum class WageRecord { kHoldCbsa, kHoldMsa };

inline constexpr std::size_t kModuleNameLength = 8;

struct CalculatorRoute {
  std::string_view through_after;  // the row serves through dates later than this
  std::string_view module;         // eight-character module name
  bool direct;                     // the 2017 calculator is part of the program
  WageRecord wage_record;
};

// The first route whose date the through date is later than, or nullptr (return code "40").
const CalculatorRoute* route_for(const Text<8>& through_date);

}  // namespace quorvelin
