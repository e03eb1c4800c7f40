/*
 * Loads the access token from a file and checks request headers against it. A token is handed out
 * only after passing the length check, and each failure leaves a message in the error string.
 */
#include "serve/bearer_token.hpp"

#include "serve/credential_files.hpp"

namespace quorvelin {

bool read_bearer_token(std::string& token, std::string& error) {
  const std::string path = credential_file("QUORVELIN_TOKEN_FILE", "token");
  if (path.empty()) {
    error =
        "QUORVELIN_TOKEN_FILE is not set; name a file that holds the access token (or hand the "
        "service a credential named token in $CREDENTIALS_DIRECTORY)";
    return false;
  }
  std::string content;
  if (!read_private_file(path, content, error)) {
    error = "the token file " + error;
    return false;
  }
  // With no line end in the file, find gives npos and the whole content is taken.
  token = content.substr(0, content.find('\n'));
  if (!token.empty() && token.back() == '\r') token.pop_back();
  if (token.empty()) {
    error = "the token file " + path + " holds no token on its first line";
    return false;
  }
  if (token.size() < kShortestToken) {
    error = "the token in " + path + " is " + std::to_string(token.size()) +
            " bytes long; a token needs at least " + std::to_string(kShortestToken) +
            " (make one with: umask 077; head -c 32 /dev/urandom | base64 > " + path + ")";
    // The short token was already stored in the caller's string, so it is wiped before failing.
    token.clear();
    return false;
  }
  return true;
}

bool bearer_matches(std::string_view authorization, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  if (authorization.size() < kScheme.size()) return false;
  bool scheme = true;
  // Setting bit 0x20 makes 'B' (0x42) equal 'b' (0x62), so "bearer " is accepted as well.
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    scheme = scheme && (authorization[i] | 0x20) == (kScheme[i] | 0x20);
  const std::string_view given = authorization.substr(kScheme.size());
  // Every byte of the token is looked at, whatever was given.
  unsigned char difference = given.size() == token.size() ? 0 : 1;
  for (std::size_t i = 0; i < token.size(); ++i) {
    // A shorter value is padded to keep the index in range; the length check has already marked it
    // as different.
    const char g = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(g ^ token[i]);
  }
  return scheme && difference == 0;
}

}  // namespace quorvelin
