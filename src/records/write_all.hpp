#pragma once
// Writing every byte to a file descriptor, for every layer that writes one: claim files, the
// service's log, saved payment files, the module host's messages, the terminal's restore.

#include <string_view>

namespace quorvelin {

// Writes every byte, retrying short and interrupted writes; false with errno set when a write
// fails. Safe in a signal handler: it calls write alone.
bool write_all(int fd, std::string_view bytes);

}  // namespace quorvelin
