#pragma once
// The message of a claim whose calculator could not be called. Every front end shows this text
// in place of the return-code message, so an unpriced claim is never read as paid.

#include <string>

#include "driver/hhdrv170.hpp"

namespace quorvelin {

// "The calculator HHCAL150 for through date 20150630 could not be called: <reason>." The
// reason is the driver's own (module missing, refused, without its entry point, failed).
std::string not_priced_message(const DriverOutcome& outcome);

}  // namespace quorvelin
