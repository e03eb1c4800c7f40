#include "records/decimal.hpp"

#include <stdexcept>

namespace quorvelin {

Decimal divide_round(Decimal a, Decimal b, int places) {
  if (b.is_zero()) throw std::domain_error("divide_round: division by zero");
  // a/b at `places` decimals: scale the dividend so that the integer quotient has one more
  // decimal than asked, then round that last decimal half away from zero.
  bool negative = a.is_negative() != b.is_negative();
  Decimal::Units num = a.abs().units();
  Decimal::Units den = b.abs().units();
  int shift = places + 1 + b.scale() - a.scale();
  for (; shift > 0; --shift) num *= 10;
  for (; shift < 0; ++shift) den *= 10;
  Decimal::Units q = Decimal::quotient(num, den);
  q = Decimal::quotient(q + 5, 10);
  return Decimal(negative ? -q : q, places);
}

std::string Decimal::to_string() const {
  return to_string(scale_);
}

std::string Decimal::to_string(int places) const {
  Decimal v = truncate(places);
  Units magnitude = v.units_ < 0 ? -v.units_ : v.units_;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  while (static_cast<int>(digits.size()) <= places) digits.insert(digits.begin(), '0');
  if (places > 0) digits.insert(digits.end() - places, '.');
  if (v.units_ < 0) digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace quorvelin
