#pragma once
// What the service tells about itself: the return codes with their messages and the tables it
// prices with.

#include <string>

#include "serve/service_tables.hpp"

namespace quorvelin {

// {"return_codes":[{"code":"00","message":"FINAL PAYMENT WHERE NO OUTLIER APPLIES."},...]}
std::string return_codes_json();

// {"version":"2017.0","tables_sha256":"...","tables":[{"label":"CBSA File",
// "external_name":"CBSAXFILE","path":"/usr/share/...","bytes":4268,"sha256":"...","entries":N,
// "capacity":6000,"earliest_effective_date":"20161001","latest_effective_date":"20170101"},
// ...],"rates":{"label":"Rates File","path":...,"bytes":...,"sha256":...,"entries":N}}; the dates
// are null for a table without entries, the file's facts null for a file that was not read.
std::string tables_json(const PricerPool& pool);

}  // namespace quorvelin
