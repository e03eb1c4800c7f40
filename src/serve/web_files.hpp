#pragma once
// The desk page's files (data/web/), read into memory at start-up and served from there, so no
// request reaches the file system.

#include <map>
#include <string>

namespace quorvelin {

struct WebFile {
  std::string content;
  std::string content_type;
};

// Request path ("/", "/desk.js", ...) to file. A file that cannot be read is left out and
// named in `missing`.
std::map<std::string, WebFile> load_web_files(const std::string& folder, std::string& missing);

// <data>/web beside the program.
std::string web_folder();

}  // namespace quorvelin
