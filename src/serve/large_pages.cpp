#include "serve/large_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace quorvelin {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

}  // namespace

void reserve_in_large_pages(std::string& text, std::size_t bytes) {
  text.reserve(bytes);
  // Only the large pages wholly inside the room are asked for; the rest stays in small ones.
  // Where the system gives none, the advice is ignored and the room is as it was.
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (start + text.capacity()) & ~(kLargePage - 1);
  if (end > first)
    madvise(reinterpret_cast<void*>(first), static_cast<std::size_t>(end - first), MADV_HUGEPAGE);
}

}  // namespace quorvelin
