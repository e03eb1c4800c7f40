#pragma once
// The return-code messages shown on the payment screen and the file-status messages of the
// reference load.

#include <string>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

// The description of `rtc`, or the undefined-code text, without padding.
std::string_view return_code_text(const Unsigned<2>& rtc);
// 80 characters: the description of `rtc`, or the undefined-code text, blank-padded.
std::string return_code_message(const Unsigned<2>& rtc);
// 69 characters: the message of a two-character file status, blank-padded.
std::string file_status_message(const char status[2]);

}  // namespace quorvelin
