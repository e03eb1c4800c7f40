#pragma once
// Recoding of a case-mix code of the five payment equations: when the claim's therapy visits
// call for another equation or another therapy level than billed, the code is rebuilt from the
// letters the claim carries for every equation.

#include "records/claim_record.hpp"

namespace quorvelin {

// The driver's work codes for one case-mix entry.
struct CaseMixWork {
  Text<5> wk_hrg_search_code;  // looked up in the HRG table
  Text<5> wk_hrg_recode;       // being rebuilt
  Text<5> wk_hrg_input_code;   // as billed, read by the second pass
};

// Runs the two recoding passes for `entry`, whose billed code is in all three work codes.
// Afterwards the search code and the entry's output code hold the recoded code. May change
// `HHA-EPISODE-TIMING`, which the later entries of the claim then see.
void recode_case_mix_entry(ClaimRecord& claim, CaseMixEntry& entry, CaseMixWork& work);

// The same by the two passes alone, for every entry; the one above takes a shorter way where it
// comes to the same code.
void recode_case_mix_entry_by_passes(ClaimRecord& claim, CaseMixEntry& entry, CaseMixWork& work);

}  // namespace quorvelin
