#pragma once
// Test helper: the objects of a JSON Lines output, one a line.

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace quorvelin::testing {

inline std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> objects;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) objects.push_back(nlohmann::json::parse(line));
  return objects;
}

}  // namespace quorvelin::testing
