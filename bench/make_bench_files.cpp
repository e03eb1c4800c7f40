// Files for bench/run.sh:
//   make_bench_files claims COUNT OUT CBSAX_FILE HRG_FILE
//     COUNT claim records of 2017 over the areas and groups of the given reference files;
//   make_bench_files reference FOLDER
//     CBSAX.txt, HRG.txt and REV.txt filled to the tables' capacity.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "bench_data.hpp"

namespace {

using namespace quorvelin;

// Areas with a row effective in 2017, and the four characters of each equation group.
bench::ClaimCodes codes_of(const std::string& cbsa_path, const std::string& hrg_path) {
  bench::ClaimCodes codes;
  // One set serves both loops: area keys have five characters and group keys four, so neither kind
  // can hide the other.
  std::set<std::string> seen;
  std::ifstream cbsa(cbsa_path);
  // The row "10013 20170101 006600" has "2017" at offset 6 and yields area 10013. Repeated areas
  // are dropped and file order is kept, which matters because claims draw codes by position.
  for (std::string line; std::getline(cbsa, line);)
    if (line.size() >= 14 && line.compare(6, 4, "2017") == 0 &&
        seen.insert(line.substr(0, 5)).second)
      codes.areas.push_back(line.substr(0, 5));
  std::ifstream hrg(hrg_path);
  // Codes that start with 9, as full_capacity_files() gives those of no equation, are passed over
  // here.
  for (std::string line; std::getline(hrg, line);)
    if (line.size() >= 5 && line[0] >= '1' && line[0] <= '5' &&
        seen.insert(line.substr(0, 4)).second)
      codes.groups.push_back(line.substr(0, 4));
  // make_claim() draws a position as a remainder by the list's size, so an empty list would divide
  // by zero.
  if (codes.areas.empty() || codes.groups.empty())
    throw std::runtime_error("no 2017 areas or no equation groups in " + cbsa_path + " and " +
                             hrg_path);
  return codes;
}

int write_claims(unsigned long long count, const std::string& out, const bench::ClaimCodes& codes) {
  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (file == nullptr) {
    std::perror(out.c_str());
    return 1;
  }
  // The buffer has to be set before the first write and outlive the stream, which is closed before
  // this function returns.
  std::vector<char> buffer(1 << 22);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  // With a fixed seed and the same code lists, a larger count only extends the file: its first
  // claims stay the same.
  bench::Random random(170);
  for (unsigned long long n = 1; n <= count; ++n) {
    const ClaimRecord claim = bench::make_claim(random, codes, n);
    std::fwrite(&claim, sizeof(claim), 1, file);
    std::fputc('\n', file);
  }
  if (std::fclose(file) != 0) {
    std::perror(out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // codes_of() runs before write_claims() opens the output, so unusable reference files throw
    // without truncating an existing file.
    if (args.size() == 5 && args[0] == "claims")
      return write_claims(std::stoull(args[1]), args[2], codes_of(args[3], args[4]));
    if (args.size() == 2 && args[0] == "reference") {
      const bench::FullCapacityFiles files = bench::full_capacity_files();
      bench::write_lines(args[1] + "/CBSAX.txt", files.cbsa_lines);
      bench::write_lines(args[1] + "/HRG.txt", files.hrg_lines);
      bench::write_lines(args[1] + "/REV.txt", files.rev_lines);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "make_bench_files: " << e.what() << "\n";
    return 1;
  }
  // Reached only when no mode matched; status 2 tells wrong usage from a failed run's 1.
  std::cerr << "usage: make_bench_files claims COUNT OUT CBSAX_FILE HRG_FILE\n"
               "       make_bench_files reference FOLDER\n";
  return 2;
}
