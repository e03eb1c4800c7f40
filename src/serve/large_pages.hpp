#pragma once
// Room for a large request's body taken in the system's large pages where it allows them:
// filled a 4 KB page at a time, a body of megabytes costs a fault for each page, more time than
// its transfer.

#include <cstddef>
#include <string>

namespace quorvelin {

// Reserves room for `bytes` in `text`, asking for large pages over as much of it as they cover.
void reserve_in_large_pages(std::string& text, std::size_t bytes);

}  // namespace quorvelin
