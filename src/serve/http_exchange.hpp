#pragma once
// One request and its answer as the service's routes see them, apart from the network layer
// that reads and writes them.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvelin {

class ArrivingBody;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;  // as sent, such as "POST"
  std::string target;  // the path and query as sent
  std::string path;    // the target up to '?'
  HeaderList headers;
  std::string body;
  // A large body handed over while it arrives: `body` is then empty, and this holds it.
  std::shared_ptr<ArrivingBody> arriving;
  std::string client;  // address and port of the caller
  std::string id;      // the request id, echoed in the answer

  // The first value of a header (names are compared without case); empty when absent.
  std::string header(std::string_view name) const;
};

struct Answer {
  int status = 200;
  HeaderList headers;
  std::string body;
  // When set, the body goes on with the pieces this gives, one per call, sent as they come
  // (chunked); false once there is no more. It runs on a worker thread, never a network one.
  // `piece` may come holding a piece already sent, whose room it may keep for the next ones.
  std::function<bool(std::string& piece)> more;

  void set_header(std::string name, std::string value);
};

// {"error":"...","field":...} with its status; the message may quote the caller's bytes,
// which need not be UTF-8: those are shown as U+FFFD.
Answer error_answer(int status, const std::string& error, const std::string& field = {});

// Whether two header or host names are the same, letters compared without case.
bool same_name(std::string_view a, std::string_view b);

// The caller's X-Request-Id when it is 1 to 128 characters of A-Z a-z 0-9 . _ -; else `made`.
std::string request_id_of(std::string_view given, std::string made);

}  // namespace quorvelin
