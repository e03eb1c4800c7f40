// A stand-in for the calculator of 2016 that behaves as old code does: it keeps the claim in
// storage of its own while it works, and now and then pauses, so that two calls at once would
// hand one claim's bytes to another. It prices as the plain stand-in does (each line's cost is
// its rate, the total payment the wage index it was handed) and tells its loads and its faults
// by the claim:
//   claim id "FAULT..."  the module faults (signal 11) in the call
//   claim id "EXIT..."   the module calls exit(0)
//   claim id "HANG..."   the module never returns
// QUORVELIN_TEST_MODULE_LOADS names a file that gets one line at every load, with the process;
// QUORVELIN_TEST_MODULE_LOAD_FAULT set makes the load itself fault.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/claim_record.hpp"
#include "records/older_claim_record.hpp"
#include "records/reference_tables.hpp"

namespace {

using quorvelin::ClaimOutputs;
using quorvelin::ClaimRecord;
using quorvelin::HoldCbsaRecord;
using quorvelin::OlderClaimRecord;
using quorvelin::VersionArea;

OlderClaimRecord kept;
unsigned calls = 0;

// A real fault, whatever handlers the host process has.
void fault() {
  std::signal(SIGSEGV, SIG_DFL);
  std::raise(SIGSEGV);
}

bool claim_id_is(const char* word) {
  return std::memcmp(kept.claim_head + offsetof(ClaimRecord, hha_claim_id), word,
                     std::strlen(word)) == 0;
}

__attribute__((constructor)) void loaded() {
  if (const char* loads = std::getenv("QUORVELIN_TEST_MODULE_LOADS")) {
    if (std::FILE* file = std::fopen(loads, "a")) {
      std::fprintf(file, "loaded in process %d\n", static_cast<int>(::getpid()));
      std::fclose(file);
    }
  }
  if (std::getenv("QUORVELIN_TEST_MODULE_LOAD_FAULT") != nullptr) fault();
}

}  // namespace

extern "C" void HHCAL160(char* claim569, char* version_area, char* wage_record) {
  std::memcpy(&kept, claim569, sizeof(kept));
  if (++calls % 8 == 0) ::usleep(50);
  if (claim_id_is("FAULT")) fault();
  if (claim_id_is("EXIT")) std::exit(0);
  if (claim_id_is("HANG"))
    for (;;) ::pause();
  auto* version = reinterpret_cast<VersionArea*>(version_area);
  auto* wage = reinterpret_cast<HoldCbsaRecord*>(wage_record);
  std::memcpy(version->calculator_version.chars, "C2016.0", 7);
  for (auto& line : kept.wk_revenue_data) line.wk_revenue_cost = line.wk_revenue_doll_rate;
  auto* outputs = reinterpret_cast<ClaimOutputs*>(kept.claim_tail);
  std::memcpy(outputs->hha_total_payment.digits, "000", 3);
  std::memcpy(outputs->hha_total_payment.digits + 3, wage->hold_cbsa_wageind.digits, 6);
  // Old code prints; none of it may reach the output file.
  if (::write(STDOUT_FILENO, "priced a claim\n", 15) < 0) std::abort();
  std::memcpy(claim569, &kept, sizeof(kept));
}
