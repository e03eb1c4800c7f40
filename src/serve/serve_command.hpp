#pragma once
// `quorvelin serve`: pricing over HTTP, and the desk page.

#include <string>
#include <vector>

namespace quorvelin {

struct ServeOptions {
  std::string listen = "127.0.0.1:8017";
  bool allow_remote = false;
  std::string cors_origin;  // empty: no CORS headers
  unsigned threads = 0;     // requests handled at once; 0: one a core
  std::string tls_cert;     // PEM files; empty: QUORVELIN_TLS_CERT, then the credentials folder
  std::string tls_key;
  std::vector<std::string> allow_hosts;  // Host names answered on loopback besides its own
  std::string rates;  // the period's rates file; empty: QUORVELIN_RATES, else built in
  // Start even when a reference table failed or holds no entries (/readyz then says 503).
  bool allow_empty_tables = false;
};

// Returns the process exit status: 0 after SIGTERM or SIGINT, 2 when it cannot start (a
// reference table failed or holds no entries, without --allow-empty-tables).
int run_serve(const ServeOptions& options);

}  // namespace quorvelin
