#pragma once
// What the service tells about itself: the return codes with their messages and the tables it
// prices with.

#include <string>

#include "driver/pricer.hpp"

namespace quorvelin {

// {"return_codes":[{"code":"00","message":"FINAL PAYMENT WHERE NO OUTLIER APPLIES."},...]}
std::string return_codes_json();

// {"tables":[{"label":"CBSA File","external_name":"CBSAXFILE","entries":N,"capacity":6000,
// "earliest_effective_date":"20161001","latest_effective_date":"20170101"},...]}; the dates
// are null for a table without entries.
std::string tables_json(const PricingTables& tables);

}  // namespace quorvelin
