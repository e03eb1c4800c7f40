#pragma once
// Digests as the system's own tool gives them, for checking what a run says it read.

#include <cstdio>
#include <string>
#include <vector>

namespace quorvelin::testing {

// The output of a shell command, whole.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// `sha256sum FILE`'s 64 hex digits.
inline std::string sha256sum(const std::string& path) {
  return command_output("sha256sum '" + path + "'").substr(0, 64);
}

// The digest of the files' digests (each its 32 bytes) in their order, by another tool.
inline std::string digest_of_digests(const std::vector<std::string>& digests) {
  std::string hex;
  for (const std::string& d : digests) hex += d;
  return command_output("python3 -c \"import hashlib; print(hashlib.sha256(bytes.fromhex('" + hex +
                        "')).hexdigest(), end='')\"");
}

}  // namespace quorvelin::testing
