/*
 * Finds and sets headers by name without regard to case, builds JSON error answers, and chooses
 * each request's id.
 */
#include "serve/http_exchange.hpp"

#include <cctype>
#include <nlohmann/json.hpp>

namespace quorvelin {
namespace {

bool id_character(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '.' || ch == '_' || ch == '-';
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the
  // casts.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return value;
  return {};
}

// Replaces the first match, keeping its name as first spelled, or else appends.
void Answer::set_header(std::string name, std::string value) {
  for (auto& [key, old] : headers)
    if (same_name(key, name)) {
      old = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

Answer error_answer(int status, const std::string& error, const std::string& field) {
  using nlohmann::json;
  Answer answer;
  answer.status = status;
  // An empty `field` becomes null. By default dump throws on bytes that are not UTF-8, which the
  // replace handler prevents.
  answer.body = json{{"error", error}, {"field", field.empty() ? json() : json(field)}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
  answer.set_header("Content-Type", "application/json");
  return answer;
}

std::string request_id_of(std::string_view given, std::string made) {
  constexpr std::size_t kLongest = 128;
  bool usable = !given.empty() && given.size() <= kLongest;
  // One character outside the set rejects the whole id; nothing is stripped or shortened.
  for (char ch : given) usable = usable && id_character(ch);
  return usable ? std::string(given) : made;
}

}  // namespace quorvelin
