/*
 * Reads a fixed list of page files from a folder into a map keyed by request path, each with its
 * content type, and names the folder below the data folder where they are kept.
 */
#include "serve/web_files.hpp"

#include <fstream>
#include <sstream>

#include "tables/settings.hpp"

namespace quorvelin {
namespace {

struct PageFile {
  const char* path;
  const char* file;
  const char* content_type;
};

constexpr PageFile kPageFiles[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/desk.css", "desk.css", "text/css; charset=utf-8"},
    {"/desk.js", "desk.js", "text/javascript; charset=utf-8"},
};

}  // namespace

std::map<std::string, WebFile> load_web_files(const std::string& folder, std::string& missing) {
  std::map<std::string, WebFile> files;
  for (const PageFile& page : kPageFiles) {
    const std::string name = folder + "/" + page.file;
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    // Streaming a buffer that yields no characters sets the fail bit, so an empty file is named in
    // `missing` just as an unreadable one is.
    if (in && (content << in.rdbuf())) {
      files[page.path] = {content.str(), page.content_type};
    } else {
      missing += (missing.empty() ? "" : ", ") + name;
    }
  }
  return files;
}

std::string web_folder() {
  return default_data_folder() + "/web";
}

}  // namespace quorvelin
