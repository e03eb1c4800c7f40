#include "driver/module_host_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "driver/module_host.hpp"
#include "driver/module_host_channel.hpp"

extern char** environ;

namespace quorvelin {
namespace {

// A host whose module has ended it is gone in moments; one that closed its socket and lives
// on is not waited for longer than this.
constexpr auto kEndingGrace = std::chrono::milliseconds(2000);

std::string duration_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) {
    const long long seconds = limit.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(limit.count()) + " ms";
}

std::string status_text(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* abbreviation = ::sigabbrev_np(signal);
    return "its host process was ended by signal " + std::to_string(signal) +
           (abbreviation != nullptr ? " (SIG" + std::string(abbreviation) + ")" : "");
  }
  if (WIFEXITED(status))
    return "the module ended its host process with exit status " +
           std::to_string(WEXITSTATUS(status));
  return "its host process ended";
}

void forget(ModuleHost& host) {
  if (host.channel >= 0) ::close(host.channel);
  host = ModuleHost{};
}

// SIGKILL and reap.
void kill_host(ModuleHost& host) {
  ::kill(host.pid, SIGKILL);
  while (::waitpid(host.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  forget(host);
}

// The host's socket closed: wait for the process to end and say how it did.
std::string how_it_ended(ModuleHost& host) {
  const auto deadline = ModuleHostClock::now() + kEndingGrace;
  for (;;) {
    int status = 0;
    const pid_t reaped = ::waitpid(host.pid, &status, WNOHANG);
    if (reaped == host.pid) {
      forget(host);
      return status_text(status);
    }
    if (reaped < 0 && errno != EINTR) {  // reaped by someone else (SIGCHLD ignored)
      forget(host);
      return "its host process ended";
    }
    if (ModuleHostClock::now() > deadline) {
      kill_host(host);
      return "the module closed its host's connection to the program; its host process was "
             "stopped";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// What went wrong with a message that did not come whole; `when` is "during the call" or
// "while loading it".
std::string not_received(ModuleHost& host, Received received, std::chrono::milliseconds limit,
                         const char* when) {
  if (received == Received::kClosed) return how_it_ended(host) + " " + when;
  if (received == Received::kTimedOut) {
    kill_host(host);
    return "the module did not answer within " + duration_text(limit) + " " + when +
           ", so its host process was stopped";
  }
  const std::string reason = std::strerror(errno);
  kill_host(host);
  return "its host process could not be reached (" + reason + ") " + when + " and was stopped";
}

// The host's end of the socket lands on its fixed descriptor; nothing else of the program's
// open files reaches the host, and its standard output is not the program's, so a module that
// prints cannot write into an output file.
std::optional<std::string> spawn(ModuleHost& host, int host_end, const std::string& path,
                                 const std::string& name) {
  std::vector<std::string> arguments = module_host_arguments(path, name);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, host_end, kModuleHostChannel);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, kModuleHostChannel + 1);
  // A process group of its own, so that Ctrl+C at the terminal reaches the program, which
  // decides, and not the host in the middle of a claim; no signal blocked on the way in.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "cannot start a host process for it: " + std::string(std::strerror(rc));
  host.pid = pid;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> start_module_host(ModuleHost& host, const std::string& path,
                                             const std::string& name,
                                             std::chrono::milliseconds limit) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return "cannot start a host process for it: " + std::string(std::strerror(errno));
  // Above the descriptors the host's own are moved to, so none is overwritten on the way.
  int host_end = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kModuleHostChannel + 1);
  ::close(ends[1]);
  if (host_end < 0) {
    ::close(ends[0]);
    return "cannot start a host process for it: " + std::string(std::strerror(errno));
  }
  host.channel = ends[0];
  auto failure = spawn(host, host_end, path, name);
  ::close(host_end);
  if (failure) {
    forget(host);
    return failure;
  }

  const auto deadline = ModuleHostClock::now() + limit;
  ModuleHostHead head;
  Received received = receive_whole(host.channel, &head, sizeof(head), deadline);
  if (received != Received::kWhole) return not_received(host, received, limit, "while loading it");
  if (std::memcmp(head.tag, kLoadedTag, sizeof(head.tag)) != 0 || head.number > kLongestLoadText) {
    kill_host(host);
    return "its host process gave no account of loading it";
  }
  std::string text(head.number, '\0');
  received = receive_whole(host.channel, text.data(), text.size(), deadline);
  if (received != Received::kWhole) return not_received(host, received, limit, "while loading it");
  if (!text.empty()) {
    stop_module_host(host);
    return text;
  }
  return std::nullopt;
}

bool module_host_gone_while_idle(ModuleHost& host) {
  if (!host.running()) return false;
  pollfd channel{host.channel, POLLIN | POLLRDHUP, 0};
  int ready = 0;
  while ((ready = ::poll(&channel, 1, 0)) < 0 && errno == EINTR) {
  }
  if (ready == 0) return false;
  // An idle host has nothing to say: whatever woke its socket, it is not fit for a claim.
  kill_host(host);
  return true;
}

std::optional<std::string> call_module_host(ModuleHost& host, ModuleCallAreas& areas,
                                            std::chrono::milliseconds limit) {
  ModuleCallMessage message;
  std::memcpy(message.head.tag, kCallTag, sizeof(kCallTag));
  message.head.number = ++host.calls;
  message.areas = areas;
  const auto deadline = ModuleHostClock::now() + limit;
  if (!send_whole(host.channel, &message, sizeof(message)))
    return how_it_ended(host) + " before the call";
  const Received received = receive_whole(host.channel, &message, sizeof(message), deadline);
  if (received != Received::kWhole) return not_received(host, received, limit, "during the call");
  if (std::memcmp(message.head.tag, kAnswerTag, sizeof(kAnswerTag)) != 0 ||
      message.head.number != host.calls) {
    kill_host(host);
    return "its host process answered out of turn and was stopped";
  }
  areas = message.areas;
  return std::nullopt;
}

void stop_module_host(ModuleHost& host) {
  if (!host.running()) return;
  ::close(host.channel);
  host.channel = -1;
  how_it_ended(host);
}

}  // namespace quorvelin
