/*
 * Turns the driver's failure text, or a stock phrase naming the calculator when that is empty,
 * into a full sentence.
 */
#include "driver/not_priced_message.hpp"

namespace quorvelin {

std::string not_priced_message(const DriverOutcome& outcome) {
  std::string text = outcome.failure.empty()
                         ? "calculator " + std::string(outcome.calculator) + " could not be called"
                         : outcome.failure;
  if (text.back() != '.') text += '.';
  return "The " + text;
}

}  // namespace quorvelin
