#include "screens/text_wrap.hpp"

#include <algorithm>

namespace quorvelin {
namespace {

// Where to end a piece of a word too long for a whole line: after its last '/' that fits, so
// a path breaks between folders.
std::size_t word_break(std::string_view word, std::size_t width) {
  const std::size_t slash = word.substr(0, width).find_last_of('/');
  return slash != std::string_view::npos && slash > 0 ? slash + 1 : width;
}

}  // namespace

std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    const std::size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
    if (word.size() <= room) {
      if (!line.empty()) line += ' ';
      line += word;
      continue;
    }
    if (!line.empty() && word.size() <= width) {
      lines.push_back(std::move(line));
      line = std::string(word);
      continue;
    }
    // A word longer than a line: its pieces fill lines of their own.
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    while (word.size() > width) {
      const std::size_t cut = word_break(word, width);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    line = std::string(word);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace quorvelin
