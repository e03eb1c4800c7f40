#pragma once
// Breaking a message into lines of a screen's width.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelin {

// The lines of `text` at most `width` characters each, broken at blanks; a word longer than a
// line (a long path) is broken after a '/' where it has one, else at the width. Nothing of the
// text is lost but the blanks where it was broken.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

}  // namespace quorvelin
