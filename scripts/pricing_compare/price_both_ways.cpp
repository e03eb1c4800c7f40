// Pricing output for comparing two builds byte for byte (scripts/compare_pricing.sh).
//   price_both_ways hostile COUNT SEED OUT CBSAX_FILE HRG_FILE
//     writes COUNT claims of hostile bytes, built from generated 2017 claims
//   price_both_ways price CLAIMS
//     prices every claim of CLAIMS (650 bytes and a newline each) on the tables the settings
//     name, once by the literal scans and once through the lookup index, each with a trace, and
//     writes the record and the JSON line of both
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/claim_json.hpp"
#include "bench/bench_data.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/hhdrv170.hpp"
#include "driver/lookup_index.hpp"
#if __has_include("tables/reference_data.hpp")
#include "tables/reference_data.hpp"
#else  // a tree from before the tables had a layer of their own
#include "manager/reference_data.hpp"
#endif
#include "records/claim_fields.hpp"
#include "records/messages.hpp"

namespace quorvelin {
namespace {

// Takes each line up to its first space, or the whole line when it has none. Lines under five
// characters are skipped, and a file that cannot be opened gives an empty list.
std::vector<std::string> first_column(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> codes;
  std::string line;
  while (std::getline(in, line))
    if (line.size() >= 5) codes.push_back(line.substr(0, line.find(' ')));
  return codes;
}

// One field's characters of some hostile kind.
std::string hostile_chars(bench::Random& random, std::size_t width) {
  std::string chars(width, ' ');
  // Drawn once for the whole field, so its characters share one kind. The values run from 0 to 8,
  // and 8 takes the default branch.
  const int kind = random.below(9);
  for (char& c : chars) {
    switch (kind) {
      case 0:  // any byte
        c = static_cast<char>(random.below(256));
        break;
      case 1:  // digits
        c = static_cast<char>('0' + random.below(10));
        break;
      case 2:  // the largest value
        c = '9';
        break;
      case 3:  // blank
        // The string was made of blanks, so there is nothing to write.
        break;
      case 4:  // bytes whose low four bits are high
        // The literal holds 17 characters before its terminating NUL, so the indexes 0 to 16 reach
        // each of them and not the NUL. Keep the bound in step when changing the list.
        c = "?:;<=>OJKLMNozy\xff\xfa"[random.below(17)];
        break;
      case 5:  // zeros
        c = '0';
        break;
      case 6:  // letters
        c = static_cast<char>('A' + random.below(26));
        break;
      case 7:  // digits with a stray byte
        c = random.percent(85) ? static_cast<char>('0' + random.below(10))
                               : static_cast<char>(random.below(256));
        break;
      default:  // small number
        c = '0';
        break;
    }
  }
  // Completes the small number: a width of 5 with a draw of 7 gives 00007. The width test keeps
  // width - 1 from wrapping round at zero.
  if (kind == 8 && width > 0) chars[width - 1] = static_cast<char>('0' + random.below(10));
  // A newline ends a record in the batch format; every other byte is data.
  for (char& c : chars)
    if (c == '\n') c = '\x0b';
  return chars;
}

// Builds each claim in layers: a generated claim, then plausible but awkward values, then raw
// bytes over some fields. The choices made here and in hostile_chars come from one generator, so
// adding, removing or reordering a draw changes what follows it for the same seed.
int write_hostile(std::size_t count, std::uint64_t seed, const std::string& out_path,
                  const std::string& cbsax, const std::string& hrg) {
  bench::ClaimCodes codes{first_column(cbsax), bench::equation_groups()};
  // Adds to the equation groups already in the list. Only the first four characters are kept
  // because a fifth, S to X, is drawn when a group is used below.
  for (const std::string& code : first_column(hrg))
    if (code.size() == 5 && code[0] >= '1' && code[0] <= '5')
      codes.groups.push_back(code.substr(0, 4));
  bench::Random random(seed);
  const char* bill_types[] = {"322", "332", "329", "339", "327",    "337", "32G", "33G",
                              "32I", "33I", "32J", "33J", "32M",    "33M", "32Q", "32F",
                              "32K", "32P", "32H", "33Q", "33F",    "33K", "33P", "33H",
                              "321", "331", "3 2", "42 ", "32\xff", "   "};
  const char* years[] = {"2017", "2017", "2017", "2016", "2018", "2006", "2005", "2000", "2015"};
  std::ofstream out(out_path, std::ios::binary);
  for (std::size_t n = 0; n < count; ++n) {
    ClaimRecord claim = bench::make_claim(random, codes, n + 1);
    bench::set_field(claim, "hha_tob", bill_types[random.below(std::size(bill_types))]);
    if (random.percent(25)) {
      // One year is drawn for the claim but each date takes it with even odds, so the dates of a
      // claim can disagree, such as a 2006 start with the end date left as generated.
      const std::string year = years[random.below(std::size(years))];
      for (const char* name : {"hha_serv_from_date", "hha_serv_thru_date", "hha_admit_date"})
        if (random.percent(50)) {
          // The result is used without a null test, so the names in the list above must be
          // existing claim fields. Only the first four bytes change; the rest of the date stays.
          const ClaimField* f = find_claim_field(name);
          std::memcpy(f->data(claim), year.data(), 4);
        }
    }
    // Several case-mix entries, partial episodes, agency limits.
    if (random.percent(40)) {
      // Gives 2 to 6. The loop starts at suffix _2, so a value of 4 fills _2, _3 and _4 and leaves
      // the first entry as it was generated.
      const int entries = 2 + random.below(5);
      for (int e = 2; e <= entries; ++e) {
        const std::string s = "_" + std::to_string(e);
        const std::string& group =
            codes.groups[random.below(static_cast<int>(codes.groups.size()))];
        bench::set_field(claim, "hha_hrg_input_code" + s,
                         group + static_cast<char>('S' + random.below(6)));
        bench::set_field(claim, "hha_med_review_indicator" + s, random.percent(80) ? "N" : "Y");
        bench::set_field(claim, "hha_hrg_no_of_days" + s, bench::digits(random.below(40), 3));
      }
    }
    if (random.percent(20)) {
      bench::set_field(claim, "hha_pep_indicator", "Y");
      bench::set_field(claim, "hha_pep_days", bench::digits(random.below(70), 3));
    }
    if (random.percent(20)) {
      // The remainder is below 10^11 and so fits the 11 digits asked for; the outlier amount below
      // pairs 10^10 with 10 digits in the same way. Change a modulus and its width together.
      bench::set_field(claim, "hha_agency_payment_total",
                       bench::digits(static_cast<long long>(random.next() % 100000000000ull), 11));
      bench::set_field(claim, "hha_agency_outlier_paid",
                       bench::digits(static_cast<long long>(random.next() % 10000000000ull), 10));
    }
    if (random.percent(25))
      for (int line = 1; line <= 6; ++line)
        bench::set_field(claim, "hha_revenue_qty_outl_units_" + std::to_string(line),
                         bench::digits(random.below(3000), 5));
    // Then bytes of every kind in some of the fields.
    const int rate = random.below(4) == 0 ? 25 : 4;
    // Runs after the other layers so that it can spoil their values too. About one claim in four
    // has each field replaced with a 25% chance, the others with 4%.
    for (const ClaimField& field : claim_fields()) {
      if (!random.percent(rate)) continue;
      const std::string chars = hostile_chars(random, field.width);
      // hostile_chars returns exactly field.width bytes, so the copy stays inside the field, and
      // none of them is a newline.
      std::memcpy(field.data(claim), chars.data(), field.width);
    }
    out.write(reinterpret_cast<const char*>(&claim), sizeof(claim));
    out.put('\n');
  }
  // A file that could not be opened leaves the stream failed through the writes, which gives 1
  // here.
  return out ? 0 : 1;
}

// Prices each claim twice from the same input, first without the index and then with it, and
// writes both results one after the other. Tables, index and modules are set up once and shared by
// all the claims.
int price_both_ways(const std::string& claims_path) {
  std::unique_ptr<ReferenceTables> tables = make_reference_tables();
  FileErrors errors{};
  load_reference_tables(*tables, errors);
  if (errors.any()) {
    std::cerr << "price_both_ways: the reference files did not load\n";
    return 1;
  }
  // Must follow the load, as the index is built from the filled tables.
  const LookupIndex index = build_lookup_index(tables->cbsa, tables->msa, tables->hrg, tables->rev);
  CalculatorModules modules("");
  std::ifstream in(claims_path, std::ios::binary);
  std::string out;
  ClaimRecord input;
  // A final piece shorter than a record ends the loop without being priced.
  while (in.read(reinterpret_cast<char*>(&input), sizeof(input))) {
    // Steps over the byte after the record without looking at it. At the end of the file this
    // fails harmlessly: the record already read is still priced, and the next read ends the loop.
    in.get();
    // The cast gives both list elements the same pointer type, which the braced list needs; a bare
    // nullptr would not compile.
    for (const LookupIndex* with : {static_cast<const LookupIndex*>(nullptr), &index}) {
      // A fresh copy for each pass, so that the second does not start from the first one's priced
      // claim.
      ClaimRecord claim = input;
      HoldMsaRecord hold_msa;
      HoldCbsaRecord hold_cbsa;
      VersionArea version;
      // These areas are written out whole below, so bytes the driver leaves alone must have a
      // fixed value, or leftover memory would show up as a difference between runs.
      std::memset(&hold_msa, 0, sizeof(hold_msa));
      std::memset(&hold_cbsa, 0, sizeof(hold_cbsa));
      std::memset(&version, 0, sizeof(version));
      PricingTrace trace;
      DriverOptions options;
      options.trace = &trace;
      options.index = with;
      options.modules = &modules;
      const DriverOutcome outcome = HHDRV170(hold_msa, tables->msa, hold_cbsa, tables->cbsa,
                                             tables->hrg, tables->rev, claim, version, options);
      // Each pass writes the claim and a newline, the three work areas as raw bytes and a newline,
      // then the JSON line. The areas may hold any byte, so the output cannot be split reliably at
      // newlines.
      out.append(reinterpret_cast<const char*>(&claim), sizeof(claim)).push_back('\n');
      out.append(reinterpret_cast<const char*>(&hold_msa), sizeof(hold_msa));
      out.append(reinterpret_cast<const char*>(&hold_cbsa), sizeof(hold_cbsa));
      out.append(reinterpret_cast<const char*>(&version), sizeof(version)).push_back('\n');
      // The trace goes into the JSON only when HHCAL170 priced the claim; otherwise the pointer is
      // null.
      const PricedClaim priced{claim, hold_cbsa, outcome.calculator,
                               outcome.calculator == "HHCAL170" ? &trace : nullptr};
      append_json_line(out, priced, return_code_message(claim.rtc()));
    }
    // Output is gathered to about 1 MiB (1,048,576 bytes) before it is written. The test comes
    // after both passes, so the buffer can run somewhat past that size.
    if (out.size() > (1u << 20)) {
      std::cout << out;
      out.clear();
    }
  }
  // Writes what is left below the threshold, which for a small claim file is the entire output.
  std::cout << out;
  return 0;
}

}  // namespace
}  // namespace quorvelin

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The count includes the mode word itself: hostile and its five values make 6, price and its
  // file make 2. Any other form falls through to the usage text and status 2.
  if (args.size() == 6 && args[0] == "hostile")
    return quorvelin::write_hostile(std::stoull(args[1]), std::stoull(args[2]), args[3], args[4],
                                    args[5]);
  if (args.size() == 2 && args[0] == "price") return quorvelin::price_both_ways(args[1]);
  std::cerr << "usage: price_both_ways hostile COUNT SEED OUT CBSAX_FILE HRG_FILE\n"
               "       price_both_ways price CLAIMS\n";
  return 2;
}
