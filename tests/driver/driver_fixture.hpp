#pragma once
// Claims and reference tables for the driver's tests, built field by field by name.

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "calculator/rules_2017.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/calculator_routing.hpp"
#include "driver/hhdrv170.hpp"
#include "records/claim_builder.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin::testing {

// A rate of the fixture revenue table that tells where it came from: the year digit of its
// row, the revenue line of its code (1 to 6) and its column (1 to 8, in table order), as
// "000" y n c "000".
inline std::string fixture_rate(char year, int line, int column) {
  return std::string("000") + year + static_cast<char>('0' + line) +
         static_cast<char>('0' + column) + "000";
}

// Reference tables as the loader leaves them: hex FF where no record was loaded, the MSA table
// zero bytes. Rows are appended in file order.
class FixtureTables {
 public:
  FixtureTables()
      : cbsa(std::make_unique<CbsaTable>()),
        hrg(std::make_unique<HrgTable>()),
        rev(std::make_unique<RevTable>()),
        msa(std::make_unique<MsaTable>()) {
    cbsa->fill(0xFF);
    hrg->fill(0xFF);
    rev->fill(0xFF);
    msa->fill(0x00);
  }

  FixtureTables& cbsa_row(std::string_view code, std::string_view date, std::string_view wage) {
    CbsaEntry& e = cbsa->entry(++cbsa_rows);
    e.cbsax_cbsa.assign(code);
    e.cbsax_eff_date.assign(date);
    e.cbsax_wage_index.assign_chars(wage);
    return *this;
  }
  FixtureTables& hrg_row(std::string_view code, std::string_view date, std::string_view weight,
                         std::string_view code2 = "", std::string_view weight2 = "000000") {
    HrgTableEntry& e = hrg->entry(++hrg_rows);
    e.tb_hrg_hrg.assign(code);
    e.tb_hrg_effdate.assign(date);
    e.tb_hrg_wgts.assign_chars(weight);
    e.tb_hrg_hrg2.assign(code2.empty() ? code : code2);
    e.tb_hrg_wgts2.assign_chars(weight2);
    return *this;
  }
  FixtureTables& rev_row(std::string_view code, std::string_view date,
                         const std::array<std::string, 8>& rates) {
    RevTableEntry& e = rev->entry(++rev_rows);
    e.tb_rev_code.assign(code);
    e.tb_rev_effdate.assign(date);
    Unsigned<9, 2>* columns[8] = {
        &e.tb_rev_doll_rate_nrural,       &e.tb_rev_doll_rate_rural,
        &e.tb_doll_rate_nrural_nosubmit,  &e.tb_doll_rate_rural_nosubmit,
        &e.tb_rev_udoll_rate_nrural,      &e.tb_rev_udoll_rate_rural,
        &e.tb_udoll_rate_nrural_nosubmit, &e.tb_udoll_rate_rural_nosubmit};
    for (int c = 0; c < 8; ++c) columns[c]->assign_chars(rates[c]);
    return *this;
  }
  // A row of fixture rates for revenue line `line` (1 to 6), year digit from the date.
  FixtureTables& rev_fixture_row(int line, std::string_view date) {
    std::array<std::string, 8> rates;
    for (int c = 0; c < 8; ++c) rates[c] = fixture_rate(date[3], line, c + 1);
    return rev_row(kRevenueCodes[line - 1], date, rates);
  }

  // Rows for the claims of the tests: area 10180 and two rural areas; "1AFK " and the codes
  // the recoding reaches from it; the six revenue codes from 2006 and from 2017.
  static FixtureTables standard() {
    FixtureTables t;
    t.cbsa_row("10180", "20060101", "009000")
        .cbsa_row("10180", "20100101", "009100")
        .cbsa_row("10180", "20140101", "009300")
        .cbsa_row("10180", "20150101", "009200")
        .cbsa_row("10180", "20160101", "008000")
        .cbsa_row("10180", "20170101", "008100")
        .cbsa_row("99901", "20170101", "007500")
        .cbsa_row("50001", "20170101", "007600");
    t.hrg_row("1AFK ", "20060101", "005000")
        .hrg_row("1AFK ", "20170101", "010000")
        .hrg_row("2BFL ", "20060101", "015100")
        .hrg_row("5AGK ", "20060101", "025000");
    for (int line = 1; line <= 6; ++line) {
      t.rev_fixture_row(line, "20060101");
      t.rev_fixture_row(line, "20170101");
    }
    return t;
  }

  std::unique_ptr<CbsaTable> cbsa;
  std::unique_ptr<HrgTable> hrg;
  std::unique_ptr<RevTable> rev;
  std::unique_ptr<MsaTable> msa;
  std::size_t cbsa_rows = 0;
  std::size_t hrg_rows = 0;
  std::size_t rev_rows = 0;
};

// The areas the manager owns for a run, handed to the driver.
struct PricingAreas {
  HoldMsaRecord hold_msa;
  HoldCbsaRecord hold_cbsa;
  VersionArea version;

  PricingAreas() {
    reset_hold_records(hold_msa, hold_cbsa);
    std::memset(&version, 0, sizeof(version));
  }

  // With the built-in rates; without `modules` no older-period module is installed.
  DriverOutcome price(const FixtureTables& t, ClaimRecord& claim, const DriverOptions& options = {},
                      CalculatorModules* modules = nullptr) {
    static const CalculatorRoutes routes(kRates2017);
    CalculatorModules none("");
    return HHDRV170(hold_msa, *t.msa, hold_cbsa, *t.cbsa, *t.hrg, *t.rev, claim, version, routes,
                    modules != nullptr ? *modules : none, options);
  }
};

}  // namespace quorvelin::testing
