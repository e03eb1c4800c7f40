#include "serve/bearer_token.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace quorvelin {

bool read_bearer_token(std::string& token, std::string& error) {
  const char* path = std::getenv("QUORVELIN_TOKEN_FILE");
  if (path == nullptr || path[0] == '\0') {
    error = "QUORVELIN_TOKEN_FILE is not set; name a file that holds the access token";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = std::string("cannot read the token file ") + path + ": " + std::strerror(errno);
    return false;
  }
  std::getline(file, token);
  if (!token.empty() && token.back() == '\r') token.pop_back();
  if (token.empty()) {
    error = std::string("the token file ") + path + " holds no token on its first line";
    return false;
  }
  return true;
}

bool bearer_matches(std::string_view authorization, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  if (authorization.size() < kScheme.size()) return false;
  bool scheme = true;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    scheme = scheme && (authorization[i] | 0x20) == (kScheme[i] | 0x20);
  const std::string_view given = authorization.substr(kScheme.size());
  // Every byte of the token is looked at, whatever was given.
  unsigned char difference = given.size() == token.size() ? 0 : 1;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char g = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(g ^ token[i]);
  }
  return scheme && difference == 0;
}

}  // namespace quorvelin
