// The desk program with a calculator module of an earlier period: the host process of the
// module lives as long as the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "screens/script_fixture.hpp"
#include "tables/reference_data.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::field;
using testing::ScopedEnv;
using testing::TempFolder;

// Counts newline characters, so a last line without one is not counted. A file that cannot be
// opened gives 0, because the stream iterator then equals the end iterator at once.
std::size_t lines_in(const std::string& path) {
  std::ifstream in(path);
  return static_cast<std::size_t>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// Before the mend the desk loaded a module afresh for every claim it priced.
TEST(ModuleHostsAtTheDesk, TheDeskKeepsOneHostPerModuleForTheRun) {
  TempFolder folder;
  ScopedEnv modules("QUORVELIN_MODULES", QUORVELIN_STAND_IN_MODULES);
  ScopedEnv count_loads("QUORVELIN_TEST_MODULE_LOADS", folder.file("loads"));
  const std::string data = std::string(QUORVELIN_SOURCE_DIR) + "/data/";
  ScopedEnv cbsa("CBSAXFILE", data + "CBSAX.txt");
  ScopedEnv hrg("HRGFILE", data + "HRG.txt");
  ScopedEnv rev("REVFILE", data + "REV.txt");
  std::string claim_of_2016 = testing::kTypedClaim;
  for (const char* date : {"from_date 20170101", "thru_date 20170301", "admit_date 20170101"}) {
    const std::string was(date);
    // Each listed text ends in an eight-digit date, so cutting 8 characters keeps the name and its
    // blank: "from_date 20170101" becomes "from_date 20161101". The text must occur in the typed
    // claim exactly as listed, or replace throws out_of_range.
    claim_of_2016.replace(claim_of_2016.find(was), was.size(),
                          was.substr(0, was.size() - 8) + "20161101");
  }
  claim_of_2016 += "set med_review_indicator N\n";
  // The second Alt+E returns to the claim with nothing typed, so the second Alt+S prices the same
  // claim again: two pricings against one expected load.
  testing::ScriptRun run("key Alt+E\n" + claim_of_2016 +
                         "key Alt+S\nkey Alt+E\nkey Alt+S\nkey Alt+X\n");
  int pricings = 0;
  run.steps.load = load_reference_tables;
  // Counts the call and then hands over to the real pricing step, so the test sees both the number
  // of pricings and a genuine result.
  run.steps.price = [&](ManagerAreas& a) {
    ++pricings;
    return ManagerSteps::price_claim(a);
  };
  run.run();
  EXPECT_EQ(run.panels(), "WELCOME CLAIM PMT CLAIM PMT");
  EXPECT_EQ(pricings, 2);
  EXPECT_EQ(run.areas->result.calculator, "HHCAL160") << field(run.areas->claim, "hha_rtc");
  EXPECT_EQ(run.areas->result.status, PricingStatus::kPriced) << run.areas->result.failure;
  EXPECT_EQ(field(run.areas->claim, "hha_total_payment"), "000007979");
  EXPECT_EQ(lines_in(folder.file("loads")), 1u);
}

}  // namespace
}  // namespace quorvelin
