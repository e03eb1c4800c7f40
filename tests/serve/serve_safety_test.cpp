// Who may reach the service: the listen address and the bearer token.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "serve/bearer_token.hpp"
#include "serve/listen_address.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

// Checks the two gates in front of the service: which listen addresses count as loopback, and
// which bearer tokens are accepted and from which files they may be read. Most tests walk a table
// of rows, each streamed into the failure message so that a broken row can be told from its
// neighbours. The token file rows work on a real file: it is written, given its mode and perhaps
// an access list, then named through environment variables before read_bearer_token looks at it.
// That order matters, as each step builds on the one before.
TEST(ListenAddress, ReadsHostAndPortAndTellsLoopback) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    int port;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1:8017", true, "127.0.0.1", 8017, true},
      {"127.10.0.3:0", true, "127.10.0.3", 0, true},
      {"localhost:80", true, "localhost", 80, true},
      {"[::1]:8017", true, "::1", 8017, true},
      {"0.0.0.0:8017", true, "0.0.0.0", 8017, false},
      {"10.1.2.3:8017", true, "10.1.2.3", 8017, false},
      {"[::]:8017", true, "::", 8017, false},
      {"claims.example:8017", true, "claims.example", 8017, false},
      {"128.0.0.1:1", true, "128.0.0.1", 1, false},
      {"127.0.0.1", false, "", 0, false},
      {":8017", false, "", 0, false},
      {"127.0.0.1:65536", false, "", 0, false},
      {"127.0.0.1:-1", false, "", 0, false},
      {"127.0.0.1:80x", false, "", 0, false},
      {"::1:8017", false, "", 0, false},
      {"[]:8017", false, "", 0, false},
  };
  for (const Case& c : cases) {
    const auto address = parse_listen_address(c.text);
    ASSERT_EQ(address.has_value(), c.valid) << c.text;
    // A refused row ends here, so its host, port and loopback columns are not compared.
    if (!address) continue;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(is_loopback(*address), c.loopback) << c.text;
  }
}

TEST(BearerToken, MatchesOnlyTheWholeTokenAfterTheScheme) {
  const std::string token = "abc123";
  struct Case {
    const char* header;
    bool matches;
  };
  // The near misses differ from the token by one character: one short, one long, one changed at
  // the end. The scheme may be in either case, but a second space after it is a mismatch.
  const Case cases[] = {
      {"Bearer abc123", true},   {"bearer abc123", true},  {"Bearer abc12", false},
      {"Bearer abc1234", false}, {"Bearer abc124", false}, {"Bearer  abc123", false},
      {"Basic abc123", false},   {"abc123", false},        {"", false},
      {"Bearer ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(bearer_matches(c.header, token), c.matches) << c.header;
}

// Gives `path` an access list with an entry that lets user `uid` read it, as a service manager
// hands a credential to a service's user. False where the file system keeps no such lists.
bool let_user_read(const std::string& path, std::uint32_t uid) {
  // A 4-byte header comes first, then five entries of 8 bytes, 44 bytes in all. The version is a
  // 32-bit little-endian number, so its other three bytes stay zero.
  std::string list(4, '\0');
  list[0] = 2;  // the list's version
  const auto entry = [&](std::uint16_t tag, std::uint16_t rights, std::uint32_t id) {
    char bytes[8];
    std::memcpy(bytes, &tag, 2);
    std::memcpy(bytes + 2, &rights, 2);
    std::memcpy(bytes + 4, &id, 4);
    list.append(bytes, 8);
  };
  // The kernel takes the entries only in this order of tags, and a named user requires a mask. The
  // id ~0u marks an entry that names nobody.
  entry(1, 6, ~0u);   // owner: read and write
  entry(2, 4, uid);   // the user: read
  entry(4, 0, ~0u);   // the group: nothing
  // The mask caps what the named user gets, and stat shows it as the group bits: after this call
  // the file's mode reads 0640, although its group has no rights.
  entry(16, 4, ~0u);  // the mask: read
  entry(32, 0, ~0u);  // others: nothing
  return ::setxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
}

// Before the mend a token file anyone could read, and a token of one character, were taken.
TEST(BearerToken, ReadOnlyFromAFileOfItsOwnerAloneAndLongEnough) {
  const std::string token = "0123456789abcdefghijklmnopqrstuvwxyz";  // 36 bytes
  struct Case {
    const char* name;
    std::string content;  // the file "token" is not made when this is "-"
    mode_t mode;
    bool in_credentials;  // in $CREDENTIALS_DIRECTORY, with QUORVELIN_TOKEN_FILE unset
    std::function<bool(const std::string&)> arrange;  // false: cannot be made here, skipped
    std::string fault;                                // empty: the token is read
  };
  // The uid is captured by value, because the returned function runs long after this call has
  // ended.
  const auto acl_for = [](std::uint32_t uid) {
    return [uid](const std::string& path) { return let_user_read(path, uid); };
  };
  const Case cases[] = {
      {"owner only", token + "\n", 0600, false, nullptr, ""},
      {"owner may only read, CRLF", token + "\r\nsecond line", 0400, false, nullptr, ""},
      {"readable by others", token, 0644, false, nullptr, "is readable by others (mode 0644)"},
      {"readable by its group", token, 0640, false, nullptr,
       "is readable by its group (mode 0640)"},
      {"writable by its group", token, 0620, false, nullptr, "is writable by its group"},
      {"writable by others", token, 0602, false, nullptr, "is writable by others"},
      {"missing", "-", 0600, false, nullptr, ": cannot be opened: No such file or directory"},
      {"empty", "", 0600, false, nullptr, "holds no token on its first line"},
      {"blank first line", "\n" + token, 0600, false, nullptr, "holds no token on its first line"},
      {"one character", "x\n", 0600, false, nullptr, "is 1 bytes long; a token needs at least 32"},
      {"31 bytes", token.substr(0, 31), 0600, false, nullptr, "is 31 bytes long"},
      {"handed as a credential", token, 0400, true, nullptr, ""},
      {"credential read by the service's user by its access list", token, 0400, true,
       acl_for(::geteuid()), ""},
      {"access list lets another user read", token, 0600, false, acl_for(65534),
       "is readable by user 65534"},
      {"no file named, no credentials", "-", 0600, false, nullptr,
       "QUORVELIN_TOKEN_FILE is not set"},
  };
  for (const Case& c : cases) {
    testing::TempFolder folder;
    const std::string path = folder.file("token");
    if (c.content != "-") {
      // The mode is set after writing, so that a 0400 file can still be filled and the umask has
      // no say.
      folder.write("token", c.content);
      ::chmod(path.c_str(), c.mode);
      // The access list must come after the chmod: on a file with a list, chmod rewrites the mask,
      // and 0400 would take the named user's read right away again.
      if (c.arrange && !c.arrange(path)) {
        std::cout << "skipped, the file system keeps no access lists: " << c.name << "\n";
        continue;
      }
    }
    // The last row is recognised by the start of its name, so renaming it would set
    // QUORVELIN_TOKEN_FILE for it.
    const bool unnamed = c.in_credentials || std::string_view(c.name).starts_with("no file");
    testing::ScopedEnv file("QUORVELIN_TOKEN_FILE",
                            unnamed ? std::nullopt : std::optional<std::string>(path));
    testing::ScopedEnv credentials(
        "CREDENTIALS_DIRECTORY",
        c.in_credentials ? std::optional<std::string>(folder.path()) : std::nullopt);
    // Differs from the token, so that a match below proves the call has written it.
    std::string read = "unchanged";
    std::string error;
    const bool ok = read_bearer_token(read, error);
    EXPECT_EQ(ok, c.fault.empty()) << c.name << ": " << error;
    if (ok) {
      EXPECT_EQ(read, token) << c.name;
      continue;
    }
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
    if (!unnamed) {
      EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    }
    // Looking for the first 8 characters, "01234567", also catches a message that shows just a
    // part of the token.
    EXPECT_EQ(error.find(token.substr(0, 8)), std::string::npos) << "the token is never shown";
  }
}

// A file named by the setting is read before the service manager's credential.
TEST(BearerToken, TheSettingWinsOverTheCredentialsFolder) {
  testing::TempFolder named;
  testing::TempFolder credentials;
  // Both tokens are 40 bytes, above the minimum of 32, and both files are 0600, so either would be
  // accepted alone; the letter tells which one was read.
  const std::string mine(40, 'm');
  ::chmod(named.write("token", mine).c_str(), 0600);
  ::chmod(credentials.write("token", std::string(40, 'c')).c_str(), 0600);
  testing::ScopedEnv file("QUORVELIN_TOKEN_FILE", named.file("token"));
  testing::ScopedEnv folder("CREDENTIALS_DIRECTORY", credentials.path().string());
  std::string token;
  std::string error;
  ASSERT_TRUE(read_bearer_token(token, error)) << error;
  EXPECT_EQ(token, mine);
}

}  // namespace
}  // namespace quorvelin
