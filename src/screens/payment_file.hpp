#pragma once
// Alt+P on the payment screen: the screen and its details view written as plain text to a new
// file, never over an existing one.

#include <ctime>
#include <string>
#include <string_view>

namespace quorvelin {

// "quorvelin-<claim id>-<CCYYMMDD-HHMMSS>": blanks and characters that are not safe in a file
// name become '_', a blank claim id is written "claim".
std::string payment_file_stem(std::string_view claim_id, const std::tm& when);

struct PaymentFileResult {
  bool saved = false;
  std::string message;  // for the operator: that it was saved, or why nothing was written
  std::string path;     // the file written, or the one that could not be
};

// Writes `text` to `folder` (empty: the working folder) as "<stem>.txt", or "<stem>-2.txt" and
// on when that name is taken.
PaymentFileResult save_payment_file(const std::string& folder, const std::string& stem,
                                    std::string_view text);

}  // namespace quorvelin
