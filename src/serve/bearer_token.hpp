#pragma once
// The token that a remote caller must present as "Authorization: Bearer <token>". It lives in
// the file named by QUORVELIN_TOKEN_FILE and is never logged or shown.

#include <string>
#include <string_view>

namespace quorvelin {

// Reads the token: the file's first line without its line end. False with the reason (which
// names the file, never the token) when the setting is unset or the file holds no token.
bool read_bearer_token(std::string& token, std::string& error);

// Whether an Authorization header carries `token`. The comparison takes the same time
// wherever the two first differ, so the token cannot be guessed one character at a time.
bool bearer_matches(std::string_view authorization, std::string_view token);

}  // namespace quorvelin
