#pragma once
// The token that a remote caller must present as "Authorization: Bearer <token>". It lives in
// the file named by QUORVELIN_TOKEN_FILE, or else in the credential "token" of
// $CREDENTIALS_DIRECTORY, and is never logged or shown.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvelin {

// Fewer bytes than this could be guessed.
inline constexpr std::size_t kShortestToken = 32;

// Reads the token: the file's first line without its line end. False with the reason (which
// names the file and the fault, never the token) when no file is named, the file is not its
// owner's alone, or it holds no token of kShortestToken bytes or more.
bool read_bearer_token(std::string& token, std::string& error);

// Whether an Authorization header carries `token`. The comparison takes the same time
// wherever the two first differ, so the token cannot be guessed one character at a time.
bool bearer_matches(std::string_view authorization, std::string_view token);

}  // namespace quorvelin
