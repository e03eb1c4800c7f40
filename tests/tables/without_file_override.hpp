#pragma once
// A test of a file refused for its permissions must not become another user: that user may not
// reach the build tree or the temporary folder (a clone in a private folder). It stays who it is
// and gives up the two capabilities that let the superuser read any file.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quorvelin::testing {

// Put before a command: it runs without those capabilities, whoever starts it.
inline const std::string kWithoutFileOverride =
    "setpriv --inh-caps=-dac_override,-dac_read_search "
    "--bounding-set=-dac_override,-dac_read_search ";

// Whether kWithoutFileOverride can be used here (setpriv installed and allowed to drop them).
inline bool can_run_without_file_override() {
  return std::system((kWithoutFileOverride + "true > /dev/null 2>&1").c_str()) == 0;
}

// Drops the two capabilities from this process (a child forked for the test); false when the
// kernel refuses.
inline bool drop_file_override() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    const unsigned bit = 1u << (cap % 32);
    data[cap / 32].effective &= ~bit;
    data[cap / 32].permitted &= ~bit;
    data[cap / 32].inheritable &= ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace quorvelin::testing
