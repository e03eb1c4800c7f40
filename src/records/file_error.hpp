#pragma once
// The file-error block of the reference load (87 bytes), one per reference file, so that a
// failing HRG or revenue file is reported as well as a failing CBSA file.

#include "records/field_types.hpp"

namespace quorvelin {

struct FileErrorBlock {
  Text<15> wk_file_error_label;
  Text<2> wk_file_error_status;
  Text<69> wk_file_error_text;
  Text<1> wk_file_error_flag;

  bool recorded() const { return wk_file_error_flag.chars[0] == 'Y'; }
};
static_assert(sizeof(FileErrorBlock) == 87);

// Blocks for the CBSA, HRG and revenue files, in load order. They start as zero bytes.
struct FileErrors {
  FileErrorBlock files[3];

  bool any() const { return files[0].recorded() || files[1].recorded() || files[2].recorded(); }
};

}  // namespace quorvelin
