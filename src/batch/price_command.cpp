#include "batch/price_command.hpp"

#include <iostream>

namespace quorvelin {

int run_price(const PriceOptions&) {
  std::cerr << "quorvelin price: not built yet\n";
  return 2;
}

}  // namespace quorvelin
