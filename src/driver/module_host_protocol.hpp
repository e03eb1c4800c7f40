#pragma once
// What the program and a module's host process say to each other over their socket pair. The
// host answers once when the module is loaded, then once for every call, in turn.

#include <cstddef>
#include <cstdint>

#include "records/older_claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// The host's end of the socket pair, set up by the program when it starts the host.
inline constexpr int kModuleHostChannel = 3;

// Every message starts with a head: a tag that says what follows and a number.
struct ModuleHostHead {
  char tag[4];
  std::uint32_t number;  // of the call; for the load answer, the length of its text
};

inline constexpr char kLoadedTag[4] = {'Q', 'M', 'L', 'D'};  // text: why not loaded; none: ready
inline constexpr char kCallTag[4] = {'Q', 'M', 'C', 'L'};
inline constexpr char kAnswerTag[4] = {'Q', 'M', 'A', 'N'};
inline constexpr std::uint32_t kLongestLoadText = 4096;

// The three areas of a call, sent to the host and sent back as the module left them.
struct ModuleCallAreas {
  OlderClaimRecord claim;
  VersionArea version;
  char wage_record[sizeof(HoldCbsaRecord)];
};
static_assert(sizeof(HoldCbsaRecord) == sizeof(HoldMsaRecord));
static_assert(sizeof(ModuleCallAreas) == 569 + 22 + 24);

struct ModuleCallMessage {
  ModuleHostHead head;
  ModuleCallAreas areas;
};

}  // namespace quorvelin
