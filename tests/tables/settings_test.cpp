/*
 * Tests how paths are resolved from environment variables, with files in the default data folder
 * as the fallback. The first test takes that folder from default_data_folder(), and the last one
 * checks the folder itself against the places beside the executable.
 */
#include "tables/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::ScopedEnv;

TEST(Settings, ASetNameIsThePathAnEmptyOrUnsetNameIsTheDefaultFile) {
  const std::string folder = default_data_folder();
  struct Case {
    const char* name;
    const char* default_file;
  };
  for (const Case& c :
       {Case{"CBSAXFILE", "CBSAX.txt"}, Case{"HRGFILE", "HRG.txt"}, Case{"REVFILE", "REV.txt"}}) {
    {
      ScopedEnv set(c.name, "/some/where/file.txt");
      EXPECT_EQ(reference_file_path(c.name), "/some/where/file.txt");
    }
    // An empty value and an absent variable are different states of the environment, yet both must
    // give the default file.
    for (std::optional<std::string> value :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
      ScopedEnv unset(c.name, value);
      EXPECT_EQ(reference_file_path(c.name), folder + "/" + c.default_file) << c.name;
    }
  }
  {
    ScopedEnv unset("QUORVELIN_PANELS", std::nullopt);
    EXPECT_EQ(panel_file_path(), folder + "/HH_QUORVELIN.pan");
  }
  ScopedEnv panels("QUORVELIN_PANELS", "/x/panels.pan");
  EXPECT_EQ(panel_file_path(), "/x/panels.pan");
}

TEST(Settings, ModuleFolderIsEmptyUnlessSet) {
  {
    ScopedEnv unset("QUORVELIN_MODULES", std::nullopt);
    EXPECT_EQ(module_folder(), "");
  }
  ScopedEnv set("QUORVELIN_MODULES", "/opt/modules");
  EXPECT_EQ(module_folder(), "/opt/modules");
}

TEST(Settings, TheDefaultDataFolderIsLookedForBesideTheExecutable) {
  // The test binary sits one folder below the build tree, whose data/ leads to the
  // repository's data.
  namespace fs = std::filesystem;
  // This link is how Linux names the running binary, so the expected folder does not depend on the
  // working directory.
  const fs::path exe_dir = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path found = default_data_folder();
  // Order matters: the first candidate that exists wins, hence the break below. Normalising turns
  // /b/tests/../data into /b/data before comparing.
  const fs::path candidates[] = {exe_dir / "data", exe_dir / ".." / "share/quorvelin/data",
                                 exe_dir / ".." / "data"};
  bool any_exists = false;
  for (const fs::path& c : candidates) {
    if (fs::is_directory(c)) {
      EXPECT_EQ(found, c.lexically_normal());
      any_exists = true;
      break;
    }
  }
  // With no candidate present, the first one is still returned, so the result is never empty.
  if (!any_exists) {
    EXPECT_EQ(found, candidates[0].lexically_normal());
  }
}

}  // namespace
}  // namespace quorvelin
