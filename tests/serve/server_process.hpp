#pragma once
// Test helper: `quorvelin serve` run as a child on a free loopback port, its standard error
// (start-up lines and the access log) collected as it comes.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace quorvelin::testing {

class ServerProcess {
 public:
  // `env` is added to the test's own environment (an empty value unsets the setting).
  // `read_log`: false leaves the log unread once the server listens (a stalled reader), until
  // resume_reading().
  explicit ServerProcess(std::vector<std::string> args = {},
                         std::map<std::string, std::string> env = {}, bool read_log = true) {
    std::vector<std::string> argv = {QUORVELIN_EXECUTABLE, "serve"};
    bool listen_given = false;
    for (const std::string& a : args) listen_given = listen_given || a == "--listen";
    if (!listen_given) argv.insert(argv.end(), {"--listen", "127.0.0.1:0"});
    argv.insert(argv.end(), args.begin(), args.end());
    // The child's environment is made before the fork: the child only calls exec.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (!env.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (!value.empty()) environment.push_back(name + "=" + value);
    std::vector<char*> raw_args;
    for (std::string& a : argv) raw_args.push_back(a.data());
    raw_args.push_back(nullptr);
    std::vector<char*> raw_env;
    for (std::string& e : environment) raw_env.push_back(e.data());
    raw_env.push_back(nullptr);
    int err[2];
    if (::pipe(err) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(err[1], STDERR_FILENO);
      ::close(err[0]);
      ::close(err[1]);
      ::execve(raw_args[0], raw_args.data(), raw_env.data());
      ::_exit(127);
    }
    ::close(err[1]);
    err_ = err[0];
    reader_ = std::thread([this, read_log] { collect(read_log); });
    const std::string text = wait_for("listening on https?://[^ ]+:[0-9]+\\n");
    std::smatch m;
    if (std::regex_search(text, m, std::regex("listening on https?://[^ ]+:([0-9]+)")))
      port_ = std::stoi(m[1]);
  }

  // SIGTERM, as an administrator stops it, so that it ends through its own exit (a coverage
  // build writes its counters then); SIGKILL only for a server that will not stop.
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGTERM);
      if (!wait_exit(10)) {
        ::kill(pid_, SIGKILL);
        wait_exit();
      }
    }
    if (reader_.joinable()) reader_.join();
    if (err_ >= 0) ::close(err_);
  }

  void resume_reading() {
    if (reader_.joinable()) reader_.join();
    reader_ = std::thread([this] { collect(true); });
  }

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  void signal(int sig) const { ::kill(pid_, sig); }

  // The exit status, waiting for it up to `seconds`; nothing when it is still running.
  std::optional<int> wait_exit(int seconds = 20) {
    if (exited_) return status_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  std::string log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

  // Waits until the log matches `pattern` (up to 20 seconds); returns the log.
  std::string wait_for(const std::string& pattern) {
    const std::regex re(pattern);
    std::unique_lock lock(mutex_);
    grown_.wait_for(lock, std::chrono::seconds(20),
                    [&] { return std::regex_search(log_, re) || ended_; });
    return log_;
  }

  // Waits until the log holds `text` (up to `seconds`); returns the log. Only what came since the
  // last look is searched, so a log of megabytes costs no more than its reading.
  std::string wait_for_text(const std::string& text, int seconds) {
    std::unique_lock lock(mutex_);
    std::size_t from = 0;
    grown_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      if (log_.find(text, from) != std::string::npos) return true;
      from = log_.size() < text.size() ? 0 : log_.size() - text.size();
      return ended_;
    });
    return log_;
  }

 private:
  void collect(bool to_the_end) {
    char buffer[4096];
    for (;;) {
      // Only this thread adds to the log, so it may look without the lock.
      const std::size_t listening = log_.find("listening on ");
      if (!to_the_end && listening != std::string::npos &&
          log_.find('\n', listening) != std::string::npos)
        return;
      const ssize_t n = ::read(err_, buffer, sizeof buffer);
      std::lock_guard lock(mutex_);
      if (n <= 0) {
        ended_ = true;
        grown_.notify_all();
        break;
      }
      log_.append(buffer, static_cast<std::size_t>(n));
      grown_.notify_all();
    }
  }

  int err_ = -1;
  pid_t pid_ = -1;
  int port_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::string log_;
  bool ended_ = false;
};

}  // namespace quorvelin::testing
