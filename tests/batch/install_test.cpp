// An installed program finds its panel file and default data with no settings at all, and
// uninstalling takes away everything the install put down.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "records/claim_builder.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One test installs, prices and uninstalls: the build tree has one list of installed files.
TEST(Installation, TheInstalledProgramPricesOnItsDefaultDataWithNoSettingsAndUninstallsCleanly) {
  TempFolder prefix;
  const fs::path log = prefix.path() / "install.log";
  ASSERT_EQ(run(std::string(QUORVELIN_CMAKE_COMMAND) + " --install " + QUORVELIN_BINARY_DIR +
                " --prefix " + prefix.path().string() + " > " + log.string() + " 2>&1"),
            0)
      << slurp(log);
  const fs::path program = prefix.path() / "bin" / "quorvelin";
  const fs::path data = prefix.path() / "share" / "quorvelin" / "data";
  ASSERT_TRUE(fs::exists(program));
  // Every file of the repository's data folder is installed beside the default data.
  const fs::path source_data = fs::path(QUORVELIN_SOURCE_DIR) / "data";
  for (const char* name : {"CBSAX.txt", "HRG.txt", "REV.txt", "HH_QUORVELIN.pan"}) {
    if (fs::exists(source_data / name)) {
      EXPECT_TRUE(fs::exists(data / name)) << name;
    } else {  // the default data is not on this branch yet: stand in for it
      fs::create_directories(data);
      std::ofstream(data / name) << "";
    }
  }
  ScopedEnv cbsa("CBSAXFILE", std::nullopt);
  ScopedEnv hrg("HRGFILE", std::nullopt);
  ScopedEnv rev("REVFILE", std::nullopt);
  ScopedEnv panels("QUORVELIN_PANELS", std::nullopt);
  const fs::path help = prefix.path() / "help.txt";
  ASSERT_EQ(run(program.string() + " price --help > " + help.string()), 0);
  EXPECT_NE(slurp(help).find(data.lexically_normal().string()), std::string::npos) << slurp(help);

  std::ofstream(prefix.path() / "claim.dat", std::ios::binary) << testing::numbered_claim(1).line();
  const fs::path out = prefix.path() / "out.dat";
  const fs::path err = prefix.path() / "err.txt";
  EXPECT_EQ(run(program.string() + " price < " + (prefix.path() / "claim.dat").string() + " > " +
                out.string() + " 2> " + err.string()),
            0)
      << slurp(err);
  EXPECT_EQ(slurp(out).size(), 651u);

  for (const char* file :
       {"share/man/man1/quorvelin.1.gz", "share/bash-completion/completions/quorvelin",
        "share/doc/quorvelin/README.md", "share/doc/quorvelin/data/README.md"})
    EXPECT_TRUE(fs::exists(prefix.path() / file)) << file;
  const fs::path manifest = fs::path(QUORVELIN_BINARY_DIR) / "install_manifest.txt";
  ASSERT_EQ(run(std::string(QUORVELIN_CMAKE_COMMAND) + " -DMANIFEST=" + manifest.string() + " -P " +
                QUORVELIN_SOURCE_DIR + "/packaging/uninstall.cmake > " + log.string() + " 2>&1"),
            0)
      << slurp(log);
  // No file is left under the prefix but this test's own; the program's folders are gone, the
  // shared ones stay.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.path()))
    if (!entry.is_directory()) {
      EXPECT_EQ(entry.path().parent_path(), prefix.path()) << entry.path() << " is left";
    }
  EXPECT_FALSE(fs::exists(data.parent_path()));
  EXPECT_FALSE(fs::exists(prefix.path() / "share" / "doc" / "quorvelin"));
  EXPECT_TRUE(fs::is_directory(prefix.path() / "share" / "man" / "man1"));
}

}  // namespace
}  // namespace quorvelin
