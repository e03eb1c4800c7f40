#pragma once
// External names mapped to paths through the environment; unset means the default files in
// data/ beside the executable (or installed with it).

#include <string>

namespace quorvelin {

// Path of the file behind an external name: "CBSAXFILE", "HRGFILE", "REVFILE".
std::string reference_file_path(const char* external_name);
// The panel file "HH_QUORVELIN.pan" (QUORVELIN_PANELS).
std::string panel_file_path();
// The folder of older-period calculator modules (QUORVELIN_MODULES); empty when unset.
std::string module_folder();
// The period's rates file: `rates_option` (--rates) when given, else QUORVELIN_RATES; empty
// means the rates built into the program.
std::string rates_file_path(const std::string& rates_option);
// QUORVELIN_AUTO_ADVANCE=1: on the desk, a fixed-length field typed full moves on to the next
// field. Off unless set to 1, so a clerk's Tab never skips a field unasked.
bool auto_advance_setting();
// The default data folder that was found for this executable.
std::string default_data_folder();

}  // namespace quorvelin
