#include "manager/hhmgr.hpp"

#include <iostream>

namespace quorvelin {

int HHMGR(const InteractiveOptions&) {
  std::cerr << "quorvelin: the screens are not built yet; use `quorvelin price`\n";
  return 2;
}

}  // namespace quorvelin
