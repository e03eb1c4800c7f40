#include "records/decimal.hpp"

#include <stdexcept>

#include "records/number_text.hpp"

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
  std::string text(number_text::kMostChars + static_cast<std::size_t>(places > 0 ? places : 0),
                   '0');
  text.resize(static_cast<std::size_t>(number_text::write_decimal(text.data(), truncate(places)) -
                                       text.data()));
  return text;
}

}  // namespace quorvelin
