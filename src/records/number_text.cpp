#include "records/number_text.hpp"

namespace quorvelin::number_text {
namespace {

// n '0' characters (n at most 48), by whole words where there are eight.
void zero_fill(char* to, std::size_t n) {
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  if (n >= 8) {
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) std::memcpy(to + i, &kZeros, 8);
    std::memcpy(to + n - 8, &kZeros, 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = '0';
  }
}

}  // namespace

char* write_wide_units(char* out, __int128 units, int scale) {
  // Beyond sixteen digits (trace amounts of hostile claims, the 128-bit exact values): one
  // digit at a time.
  auto magnitude = static_cast<unsigned __int128>(units < 0 ? -units : units);
  const std::size_t places = scale > 0 ? static_cast<std::size_t>(scale) : 0;
  char digits[2 * kMostChars];
  char* const end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return detail::with_point(out, units < 0, p, end, places);
}

ReadFault read_field(std::string_view text, char* digits, std::size_t width, std::size_t scale) {
  // One pass: every character a digit but at most one point.
  std::size_t point = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c != '.' || point != text.size()) return ReadFault::kNotANumber;
    point = i;
  }
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point < text.size() ? text.substr(point + 1) : std::string_view();
  if (whole.empty() && fraction.empty()) return ReadFault::kNotANumber;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (fraction.size() > scale && fraction.back() == '0') fraction.remove_suffix(1);
  if (whole.size() > width - scale || fraction.size() > scale) return ReadFault::kTooWide;
  zero_fill(digits, width);
  detail::copy_short(digits + (width - scale - whole.size()), whole.data(), whole.size());
  detail::copy_short(digits + (width - scale), fraction.data(), fraction.size());
  return ReadFault::kNone;
}

}  // namespace quorvelin::number_text
