#include "driver/module_host.hpp"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "driver/module_host_channel.hpp"
#include "driver/module_host_protocol.hpp"
#include "records/write_all.hpp"

namespace quorvelin {
namespace {

constexpr std::string_view kModuleHostFlag = "--module-host";

using OlderCalculatorEntry = void (*)(char*, char*, char*);

#ifdef QUORVELIN_COVERAGE
extern "C" void __gcov_dump();
#endif

// Ends the host. _exit skips what the C library does at exit, the writing of a coverage build's
// counters among it, so such a build writes them first; one thread ends the host, another that
// comes to end it meanwhile waits for the end.
[[noreturn]] void end_host(int status) {
#ifdef QUORVELIN_COVERAGE
  static std::mutex ending;
  ending.lock();
  __gcov_dump();
#endif
  ::_exit(status);
}

// A message with nowhere else to go: a failed write is not told.
void say(std::string_view text) {
  (void)write_all(STDERR_FILENO, text);
}

bool answer_load(const std::string& failure) {
  ModuleHostHead head;
  std::memcpy(head.tag, kLoadedTag, sizeof(head.tag));
  head.number = static_cast<std::uint32_t>(std::min<std::size_t>(failure.size(), kLongestLoadText));
  return send_whole(kModuleHostChannel, &head, sizeof(head)) &&
         send_whole(kModuleHostChannel, failure.data(), head.number);
}

// The host never outlives the program: when the program's end of the socket closes, because it
// ended or stopped the host, the host ends, even while the module is stuck in a call.
void end_with_the_program() {
  std::thread([] {
    pollfd channel{kModuleHostChannel, POLLRDHUP, 0};
    while (::poll(&channel, 1, -1) < 0 && errno == EINTR) {
    }
    end_host(0);
  }).detach();
}

// Loads the module, then answers calls until the program closes its end. Ends the process.
[[noreturn]] void serve_module(const char* path, const char* name) {
  end_with_the_program();
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The loader's own text begins with the path when it names one.
    const char* error = ::dlerror();
    std::string reason = error != nullptr ? error : "";
    const std::string prefix = std::string(path) + ": ";
    if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
    answer_load("cannot load " + std::string(path) + (reason.empty() ? "" : ": " + reason));
    end_host(0);
  }
  const auto entry = reinterpret_cast<OlderCalculatorEntry>(::dlsym(handle, name));
  if (entry == nullptr) {
    answer_load(std::string(path) + " has no entry point " + name);
    end_host(0);
  }
  if (!answer_load("")) end_host(0);
  ModuleCallMessage message;
  while (receive_whole(kModuleHostChannel, &message, sizeof(message)) == Received::kWhole) {
    if (std::memcmp(message.head.tag, kCallTag, sizeof(kCallTag)) != 0) break;
    ModuleCallAreas& areas = message.areas;
    entry(reinterpret_cast<char*>(&areas.claim), reinterpret_cast<char*>(&areas.version),
          areas.wage_record);
    std::memcpy(message.head.tag, kAnswerTag, sizeof(kAnswerTag));
    if (!send_whole(kModuleHostChannel, &message, sizeof(message))) break;
  }
  end_host(0);
}

// Runs while the executable starts (the C library hands the arguments to start-up functions),
// before any other part of the program has run; a host never returns to the program's main.
__attribute__((constructor)) void module_host_mode(int argc, char** argv, char**) {
  if (argc != 4 || argv[1] != kModuleHostFlag) return;
  struct stat channel;
  if (::fstat(kModuleHostChannel, &channel) != 0 || !S_ISSOCK(channel.st_mode)) {
    say("quorvelin: --module-host is started by the program itself, to call a module\n");
    end_host(2);
  }
  serve_module(argv[2], argv[3]);
}

}  // namespace

std::vector<std::string> module_host_arguments(const std::string& path, const std::string& name) {
  return {"quorvelin-module-host", std::string(kModuleHostFlag), path, name};
}

}  // namespace quorvelin
