/*
 * Orders a date against text, reduced to -1, 0 or 1.
 */
#include "records/dates.hpp"

namespace quorvelin {

int compare_date_with_text(const Text<8>& date, std::string_view other) {
  const int order = date.view().compare(other);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace quorvelin
