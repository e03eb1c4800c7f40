// Calculator modules of earlier periods in host processes of their own: a module that crashes,
// exits or hangs costs only its claim, a module is loaded once per run and called one claim at
// a time, and a module file that others could have changed is not loaded.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "driver/calculator_modules.hpp"
#include "driver_fixture.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;
using testing::ClaimBuilder;
using testing::field;
using testing::FixtureTables;
using testing::PricingAreas;
using testing::ScopedEnv;
using testing::standard_claim_2017;
using testing::TempFolder;

const std::string kStandIn = std::string(QUORVELIN_STAND_IN_MODULES) + "/HHCAL160.so";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t lines_in(const std::string& path) {
  const std::string text = slurp(path);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A claim of 2016, which goes to HHCAL160; `id` tells the stand-in what to do with it.
ClaimRecord claim_of_2016(std::string_view id = "C1") {
  return standard_claim_2017()
      .set("hha_claim_id", id)
      .set("hha_serv_from_date", "20161101")
      .set("hha_admit_date", "20161101")
      .set("hha_serv_thru_date", "20161231")
      .set("hha_revenue_qty_outl_units_1", "00012")
      .claim();
}

class ModuleHosts : public ::testing::Test {
 protected:
  TempFolder folder;
  const std::string loads = folder.file("loads");
  ScopedEnv count_loads{"QUORVELIN_TEST_MODULE_LOADS", loads};
  FixtureTables tables = FixtureTables::standard();
  PricingAreas areas;

  DriverOutcome price(CalculatorModules& modules, ClaimRecord& claim) {
    DriverOptions options;
    return areas.price(tables, claim, options, &modules);
  }
};

// Before the mend a fault or an exit in a module ended the whole program, and a hang hung it.
TEST_F(ModuleHosts, AModuleThatCrashesExitsOrHangsCostsOnlyItsClaim) {
  const std::pair<const char*, const char*> cases[] = {
      {"FAULT", "its host process was ended by signal 11 (SIGSEGV) during the call"},
      {"EXIT", "the module ended its host process with exit status 0 during the call"},
      {"HANG", "the module did not answer within 1 second during the call"},
  };
  // A host ended by a signal can take seconds to go under a sanitizer, so only the hang is
  // timed with a short limit.
  CalculatorModules patient(QUORVELIN_STAND_IN_MODULES, std::chrono::seconds(60));
  CalculatorModules quick(QUORVELIN_STAND_IN_MODULES, std::chrono::seconds(1));
  std::size_t expected_loads = 0;
  for (const auto& [id, reason] : cases) {
    const bool hang = std::string_view(id) == "HANG";
    CalculatorModules& modules = hang ? quick : patient;
    if (hang || expected_loads == 0) expected_loads += 1;  // this set's first load
    ClaimRecord good = claim_of_2016();
    ASSERT_FALSE(price(modules, good).calculator_missing);
    EXPECT_EQ(field(good, "hha_total_payment"), "000008000");

    ClaimRecord failing = claim_of_2016(id);
    std::memset(&areas.version.calculator_version, 'v', 7);
    const DriverOutcome outcome = price(modules, failing);
    EXPECT_TRUE(outcome.calculator_missing) << id;
    EXPECT_EQ(outcome.calculator, "HHCAL160");
    const std::string head = "calculator HHCAL160 for through date 20161231 could not be called: ";
    EXPECT_EQ(outcome.failure.substr(0, head.size()), head) << outcome.failure;
    EXPECT_NE(outcome.failure.find(reason), std::string::npos) << outcome.failure;
    EXPECT_NE(outcome.failure.find("started again for the next claim"), std::string::npos);
    // The claim and the version area as they stood before the call.
    EXPECT_EQ(field(failing, "hha_total_payment"), "000000000") << id;
    EXPECT_EQ(field(failing, "hha_revenue_qty_outl_units_1"), "00012") << id;
    EXPECT_EQ(areas.version.calculator_version.view(), "vvvvvvv") << id;

    // The next claim is priced by the module started afresh.
    ClaimRecord next = claim_of_2016();
    EXPECT_FALSE(price(modules, next).calculator_missing) << id;
    EXPECT_EQ(field(next, "hha_total_payment"), "000008000") << id;
    expected_loads += 1;
    EXPECT_EQ(lines_in(loads), expected_loads) << id;
  }
}

// The process of the host that loaded the module last, from its load line.
pid_t last_host(const std::string& loads) {
  const std::string text = slurp(loads);
  const auto at = text.rfind("loaded in process ");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + 18));
}

// Whether `pid` has ended and let go of its files: no thread of it holds one (its first thread
// lets go before the others, which may hold its socket a while longer).
bool ended(pid_t pid) {
  std::error_code error;
  for (fs::directory_iterator t("/proc/" + std::to_string(pid) + "/task", error);
       !error && t != fs::directory_iterator(); t.increment(error)) {
    std::error_code none;
    if (fs::directory_iterator files(t->path() / "fd", none);
        !none && files != fs::directory_iterator())
      return false;
  }
  return true;
}

// Before the mend a host that died between two claims cost the next claim, which it was never
// handed ("... before the call").
TEST_F(ModuleHosts, AHostThatDiedWhileIdleIsStartedAgainBeforeTheNextClaim) {
  CalculatorModules modules(QUORVELIN_STAND_IN_MODULES);
  for (int death : {SIGKILL, SIGTERM}) {
    ClaimRecord first = claim_of_2016();
    ASSERT_FALSE(price(modules, first).calculator_missing);
    const pid_t host = last_host(loads);
    ASSERT_GT(host, 0);
    ::kill(host, death);
    for (int i = 0; i < 2000 && !ended(host); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ended(host));

    ClaimRecord next = claim_of_2016();
    const DriverOutcome outcome = price(modules, next);
    EXPECT_FALSE(outcome.calculator_missing) << outcome.failure;
    EXPECT_EQ(field(next, "hha_total_payment"), "000008000");
    EXPECT_NE(last_host(loads), host);
  }
  EXPECT_EQ(lines_in(loads), 3u);
}

TEST_F(ModuleHosts, AModuleThatFaultsWhileLoadingCannotBeLoadedForTheRun) {
  ScopedEnv load_fault("QUORVELIN_TEST_MODULE_LOAD_FAULT", "1");
  CalculatorModules modules(QUORVELIN_STAND_IN_MODULES);
  for (int i = 0; i < 2; ++i) {
    ClaimRecord claim = claim_of_2016();
    const DriverOutcome outcome = price(modules, claim);
    EXPECT_TRUE(outcome.calculator_missing);
    EXPECT_NE(outcome.failure.find("signal 11 (SIGSEGV) while loading it"), std::string::npos)
        << outcome.failure;
    EXPECT_EQ(field(claim, "hha_total_payment"), "000000000");
  }
  EXPECT_EQ(lines_in(loads), 1u);  // not started again for every claim
}

// A file the loader refuses is that module's failure with the loader's reason, for every claim
// of its period, and the claim stays as it was before the call.
TEST_F(ModuleHosts, AModuleFileTheLoaderRefusesIsNamedWithTheReason) {
  const std::string not_elf = folder.file("not-elf");
  fs::create_directories(not_elf);
  // Longer than an ELF header, so the loader reads it as one and finds no ELF in it.
  std::ofstream(not_elf + "/HHCAL160.so") << std::string(512, '#');
  fs::permissions(not_elf + "/HHCAL160.so", fs::perms(0644));
  const std::pair<std::string, std::string> cases[] = {
      {not_elf, "invalid ELF header"},
      {QUORVELIN_MODULE_NEEDS_ABSENT_LIBRARY,
       "libquorvelin_absent_library.so: cannot open shared object file"},
  };
  for (const auto& [folder_of_module, reason] : cases) {
    CalculatorModules modules(folder_of_module);
    for (int i = 0; i < 2; ++i) {
      ClaimRecord claim = claim_of_2016();
      const DriverOutcome outcome = price(modules, claim);
      EXPECT_TRUE(outcome.calculator_missing) << reason;
      EXPECT_NE(outcome.failure.find("cannot load " + folder_of_module + "/HHCAL160.so: "),
                std::string::npos)
          << outcome.failure;
      EXPECT_NE(outcome.failure.find(reason), std::string::npos) << outcome.failure;
      EXPECT_NE(outcome.failure.find("20161231"), std::string::npos) << outcome.failure;
      EXPECT_EQ(field(claim, "hha_total_payment"), "000000000");
    }
  }
}

// A copy of the stand-in placed as `arrange` leaves it; the folder handed to the driver is
// `modules`.
struct PlacedModule {
  const char* name;
  std::function<void(const fs::path& modules, const fs::path& elsewhere)> arrange;
  std::string fault;  // empty: the module is loaded
  bool needs_root = false;
};

// Before the mend a module was loaded from any folder and file.
TEST_F(ModuleHosts, AModuleIsLoadedOnlyFromAFileAndFoldersNoOneElseCanWrite) {
  const auto place = [](const fs::path& folder, fs::perms folder_mode, fs::perms file_mode) {
    fs::create_directories(folder);
    fs::copy_file(kStandIn, folder / "HHCAL160.so", fs::copy_options::overwrite_existing);
    fs::permissions(folder / "HHCAL160.so", file_mode);
    fs::permissions(folder, folder_mode);
  };
  constexpr fs::perms kFolder = fs::perms(0755);
  constexpr fs::perms kFile = fs::perms(0644);
  const PlacedModule cases[] = {
      {"owner's folder and file",
       [&](const fs::path& m, const fs::path&) { place(m, kFolder, kFile); }, ""},
      {"folder anyone can write",
       [&](const fs::path& m, const fs::path&) { place(m, fs::perms(0777), kFile); },
       "the folder {modules} is writable by others (mode 0777)"},
      {"group-writable file",
       [&](const fs::path& m, const fs::path&) { place(m, kFolder, fs::perms(0664)); },
       "the file {modules}/HHCAL160.so is writable by its group (mode 0664)"},
      {"folder above writable by its group",
       [&](const fs::path& m, const fs::path&) {
         place(m / "inner", kFolder, kFile);
         fs::permissions(m, fs::perms(0775));
         fs::rename(m / "inner" / "HHCAL160.so", m / "HHCAL160.so");
         place(m / "inner", kFolder, kFile);
       },
       "the folder {modules} is writable by its group (mode 0775)"},
      {"link to a writable place",
       [&](const fs::path& m, const fs::path& elsewhere) {
         place(elsewhere, fs::perms(0777), kFile);
         fs::create_directories(m);
         fs::create_symlink(elsewhere / "HHCAL160.so", m / "HHCAL160.so");
       },
       "it leads to {elsewhere}/HHCAL160.so, and the folder {elsewhere} is writable by others"},
      {"file of another user",
       [&](const fs::path& m, const fs::path&) {
         place(m, kFolder, kFile);
         if (::chown((m / "HHCAL160.so").c_str(), 65534, 65534) != 0)
           throw std::runtime_error("chown");
       },
       "the file {modules}/HHCAL160.so is owned by user 65534, not by root or the running user",
       true},
  };
  int n = 0;
  for (const PlacedModule& c : cases) {
    if (c.needs_root && ::geteuid() != 0) {
      std::cout << "skipped as not root: " << c.name << "\n";
      continue;
    }
    const fs::path modules = folder.path() / ("m" + std::to_string(++n));
    const fs::path elsewhere = folder.path() / ("e" + std::to_string(n));
    c.arrange(modules, elsewhere);
    std::string fault = c.fault;
    for (const auto& [word, path] : {std::pair{"{modules}", modules}, {"{elsewhere}", elsewhere}})
      for (auto at = fault.find(word); at != std::string::npos; at = fault.find(word))
        fault.replace(at, std::strlen(word), path.string());

    CalculatorModules installed(modules.string());
    ClaimRecord claim = claim_of_2016();
    const DriverOutcome outcome = price(installed, claim);
    if (fault.empty()) {
      EXPECT_FALSE(outcome.calculator_missing) << c.name << ": " << outcome.failure;
      continue;
    }
    EXPECT_TRUE(outcome.calculator_missing) << c.name;
    EXPECT_NE(outcome.failure.find("refused to load " + (modules / "HHCAL160.so").string() + ": "),
              std::string::npos)
        << c.name << ": " << outcome.failure;
    EXPECT_NE(outcome.failure.find(fault), std::string::npos) << c.name << ": " << outcome.failure;
    EXPECT_EQ(field(claim, "hha_total_payment"), "000000000") << c.name;
    fs::permissions(modules, fs::perms(0755));  // so the folder can be removed
  }
  EXPECT_EQ(lines_in(loads), 1u);  // only the module that passed was loaded
}

// `quorvelin price` on the default reference data with the stand-in installed.
struct ProgramRun {
  TempFolder folder;
  ScopedEnv cbsa{"CBSAXFILE", std::nullopt};
  ScopedEnv hrg{"HRGFILE", std::nullopt};
  ScopedEnv rev{"REVFILE", std::nullopt};
  ScopedEnv modules{"QUORVELIN_MODULES", QUORVELIN_STAND_IN_MODULES};
  const std::string loads = folder.file("loads");
  ScopedEnv count_loads{"QUORVELIN_TEST_MODULE_LOADS", loads};
  std::string out;
  std::string err;

  int price(const std::string& input, const std::string& arguments) {
    const std::string command = std::string(QUORVELIN_EXECUTABLE) + " price " + arguments + " < " +
                                input + " > " + folder.file("out") + " 2> " + folder.file("err");
    const int status = std::system(command.c_str());
    out = slurp(folder.file("out"));
    err = slurp(folder.file("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Claim n of a file: every other one of 2016, each with visits and a claim id of its own.
testing::ClaimBuilder numbered_claim(int n) {
  testing::ClaimBuilder b = testing::standard_claim_2017();
  b.set("hha_claim_id", "C" + std::to_string(n))
      .set("hha_revenue_qty_cov_visits_4", std::to_string(n % 17))
      .set("hha_revenue_qty_cov_visits_1", std::to_string(n % 5));
  if (n % 2 == 0)
    b.set("hha_serv_from_date", "20161001")
        .set("hha_admit_date", "20161001")
        .set("hha_serv_thru_date", "20161129");
  return b;
}

std::string total_payment(const std::string& out, std::size_t record) {
  const ClaimField* f = find_claim_field("hha_total_payment");
  return out.substr(record * 651 + f->offset, f->width);
}

// Before the mend every claim loaded its own copy of the module, and with --jobs 8 claims that
// the module held in its own storage were handed to the wrong records.
TEST(ModuleHostsInAProgram, ClaimsGiveTheSameBytesAtAnyJobsAndTheModuleIsLoadedOnce) {
  ProgramRun run;
  constexpr int kClaims = 100000;
  std::string claims;
  claims.reserve(std::size_t{kClaims} * 651);
  for (int n = 0; n < kClaims; ++n) claims += numbered_claim(n).line();
  const std::string input = run.folder.write("claims.dat", claims);

  std::string first;
  std::size_t runs = 0;
  for (const char* jobs : {"--jobs 1", "--jobs 8", ""}) {
    ASSERT_EQ(run.price(input, jobs), 0) << jobs << ": " << run.err;
    EXPECT_EQ(lines_in(run.loads), ++runs) << jobs;
    ASSERT_EQ(run.out.size(), std::size_t{kClaims} * 651) << jobs;
    if (first.empty()) {
      first = run.out;
      // The module priced the claims of 2016: its total is the wage index it was handed.
      EXPECT_EQ(total_payment(first, 0), "000007979");
      EXPECT_NE(total_payment(first, 1), "000007979");
      EXPECT_EQ(first.substr(find_claim_field("hha_claim_id")->offset + 651 * 4242, 6), "C4242 ");
    } else {
      EXPECT_TRUE(run.out == first) << jobs << " differs from --jobs 1";
    }
  }
}

// Before the mend a module that faulted ended the run with no message and records lost, and one
// that called exit ended it with status 0 and no output.
TEST(ModuleHostsInAProgram, ACrashOrExitCostsOneClaimAndTheRunSaysSo) {
  const std::pair<const char*, const char*> cases[] = {
      {"FAULT", "signal 11 (SIGSEGV)"},
      {"EXIT", "exit status 0"},
  };
  for (const auto& [id, what] : cases) {
    ProgramRun run;
    constexpr int kClaims = 6000;
    constexpr int kFailing = 3000;  // record 3001
    std::string claims;
    for (int n = 0; n < kClaims; ++n)
      claims +=
          (n == kFailing ? numbered_claim(n).set("hha_claim_id", id) : numbered_claim(n)).line();
    const std::string input = run.folder.write("claims.dat", claims);
    EXPECT_EQ(run.price(input, "--jobs 15"), 1) << id << ": " << run.err;
    ASSERT_EQ(run.out.size(), std::size_t{kClaims} * 651) << id << ": " << run.err;
    for (int n = 0; n < kClaims; n += 2) {
      if (n == kFailing)
        EXPECT_EQ(total_payment(run.out, n), "000000000") << id;
      else
        ASSERT_EQ(total_payment(run.out, n), "000007979") << id << " record " << n + 1;
    }
    for (const std::string& part :
         {std::string(
              "routed to HHCAL160 not priced, the first record 3001 (through date 20161129)"),
          std::string(what), std::string("1 claim(s) could not be priced")})
      EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
    EXPECT_EQ(lines_in(run.loads), 2u) << id;  // the first host and the one after the failure
  }
}

// A host process state as /proc shows it; 'X' when it is gone.
char process_state(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto after_name = text.rfind(") ");
  return after_name == std::string::npos ? 'X' : text[after_name + 2];
}

TEST(ModuleHostsInAProgram, AHostEndsWithTheProgramEvenInTheMiddleOfACall) {
  ProgramRun run;
  const std::string input =
      run.folder.write("claims.dat", numbered_claim(0).set("hha_claim_id", "HANG").line());
  // Killed well inside the module's call limit, late enough that a slow build has started it.
  const std::string command = "timeout -s KILL 4 " + std::string(QUORVELIN_EXECUTABLE) +
                              " price < " + input + " > /dev/null 2>&1";
  std::system(command.c_str());  // the program is killed while its module hangs
  std::istringstream loads(slurp(run.loads));
  std::string word;
  int pid = 0;
  while (loads >> word && word != "process") {
  }
  ASSERT_TRUE(loads >> pid) << slurp(run.loads);
  char state = process_state(pid);
  for (int i = 0; i < 500 && state != 'X' && state != 'Z'; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state = process_state(pid);
  }
  EXPECT_TRUE(state == 'X' || state == 'Z') << "host " << pid << " is still " << state;
}

}  // namespace
}  // namespace quorvelin
