#pragma once
// The reference tables a run prices with, loaded with the usual settings, for batch and the
// service alike.

#include <memory>
#include <string>
#include <vector>

#include "driver/pricer.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin {

// Loads the three reference files named by CBSAXFILE, HRGFILE and REVFILE; `messages` gets a
// line for each error and warning of the load, as every front end writes them. Nothing when a
// file fails, since without every table no claim can be priced right; the last message then
// says what to do.
std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages);
// The same from the given paths, without the advice; `entries_required`: a table that loaded no
// usable entry refuses the load as well.
std::shared_ptr<const PricingTables> load_pricing_tables_from(const ReferencePaths& paths,
                                                              bool entries_required,
                                                              std::vector<std::string>& messages);

}  // namespace quorvelin
