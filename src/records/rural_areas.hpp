#pragma once
// An area is rural when its code begins with "999" or is one of the listed rural codes. The
// driver's rate lookup and the calculator's rate selection both use this test.

#include <span>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

bool is_rural_area(const Text<5>& cbsa);

// The listed rural codes, five characters each.
std::span<const std::string_view> listed_rural_area_codes();

}  // namespace quorvelin
