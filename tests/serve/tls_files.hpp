#pragma once
// Test helper: a throwaway certificate and key for localhost, made by the openssl command in a
// folder of the test's own.

#include <cstdlib>
#include <string>

#include "tables/scoped_env.hpp"

namespace quorvelin::testing {

struct TlsFiles {
  TempFolder folder;
  std::string cert = folder.file("tls-cert");
  std::string key = folder.file("tls-key");
  bool made = false;

  TlsFiles() {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=localhost -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    made = std::system(command.c_str()) == 0;
  }
};

}  // namespace quorvelin::testing
