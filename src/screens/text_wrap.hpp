#pragma once
// Breaks a text into lines of at most a given width, between words where it can, so that a
// message longer than its line is shown whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelin {

// Lines of at most `width` characters, broken at blanks; a word longer than a line (a long
// path) is broken after a '/' where it has one, else at the width. Runs of blanks between
// words become one blank at a break. An empty text gives no lines.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

}  // namespace quorvelin
