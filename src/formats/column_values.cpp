#include "formats/column_values.hpp"

#include <cstring>

namespace quorvelin {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kMostShownChars = 80;

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool printable(unsigned char c) {
  return c >= 0x20 && c < 0x7F;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string plural_bytes(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// The bytes of a raw value (after its prefix) into exactly `width` bytes at `to`; a text
// field's value may be shorter and is padded with blanks, as its plain text is.
bool store_raw(std::string_view text, char* to, std::size_t width, bool text_field,
               std::string& error) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char byte = text[i];
    if (byte == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        i += 1;
      } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex_value(text[i + 2]) >= 0 &&
                 hex_value(text[i + 3]) >= 0) {
        byte = static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
        i += 3;
      } else {
        error = "a backslash in a raw value is followed by \\ or xHH";
        return false;
      }
    }
    if (n == width) {
      error = "the raw value holds more than the field's " + plural_bytes(width);
      return false;
    }
    to[n++] = byte;
  }
  if (text_field) {
    std::memset(to + n, ' ', width - n);
    return true;
  }
  if (n != width) {
    error = "the raw value holds " + plural_bytes(n) + ", the field holds " + plural_bytes(width);
    return false;
  }
  return true;
}

// A number with or without its point, stored right-aligned and zero-filled in the picture.
bool store_number(const ClaimColumn& column, std::string_view value, char* to, std::string& error) {
  const std::size_t point = value.find('.');
  std::string_view whole = value.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
  if (!all_digits(whole) || !all_digits(fraction) || (whole.empty() && fraction.empty())) {
    error = quoted_for_message(value) + " is not a number";
    return false;
  }
  const std::size_t scale = static_cast<std::size_t>(column.scale);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // Zeros beyond the field's decimals change nothing.
  while (fraction.size() > scale && fraction.back() == '0') fraction.remove_suffix(1);
  if (whole.size() > column.width - scale || fraction.size() > scale) {
    error = quoted_for_message(value) + " is wider than the field (" +
            std::to_string(column.width - scale) + " digits before the point, " +
            std::to_string(scale) + " after)";
    return false;
  }
  std::memset(to, '0', column.width);
  whole.copy(to + (column.width - scale - whole.size()), whole.size());
  fraction.copy(to + (column.width - scale), fraction.size());
  return true;
}

// A number given as the field's digit string, right-aligned.
bool store_digit_string(const ClaimColumn& column, std::string_view value, char* to,
                        std::string& error) {
  if (!all_digits(value)) {
    error = quoted_for_message(value) + " is not a digit string";
    return false;
  }
  if (value.size() > column.width) {
    error = quoted_for_message(value) + " is " + std::to_string(value.size()) +
            " digits, the field holds " + std::to_string(column.width);
    return false;
  }
  std::memset(to, '0', column.width - value.size());
  value.copy(to + (column.width - value.size()), value.size());
  return true;
}

// Text that reads back as itself: printable ASCII that does not look like a raw value.
bool plain_text(std::string_view text) {
  for (char c : text)
    if (!printable(static_cast<unsigned char>(c))) return false;
  return !text.starts_with(kRawPrefix);
}

}  // namespace

void append_text(std::string& out, std::string_view text) {
  if (plain_text(text))
    out.append(text);
  else
    append_raw(out, text);
}

void append_raw(std::string& out, std::string_view bytes) {
  out.append(kRawPrefix);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out.append("\\\\");
    } else if (printable(c)) {
      out.push_back(ch);
    } else {
      const char escape[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0x0F]};
      out.append(escape, 4);
    }
  }
}

ValueKind append_number(std::string& out, std::string_view chars, int scale) {
  if (!all_digits(chars)) {
    append_raw(out, chars);
    return ValueKind::kText;
  }
  // Built in a small buffer and appended once: a claim has some hundred numbers.
  char text[40];
  const std::size_t point = chars.size() - static_cast<std::size_t>(scale);
  std::size_t first = 0;
  while (first + 1 < point && chars[first] == '0') ++first;
  std::size_t n = point - first;
  std::memcpy(text, chars.data() + first, n);
  if (scale > 0) {
    text[n++] = '.';
    std::memcpy(text + n, chars.data() + point, static_cast<std::size_t>(scale));
    n += static_cast<std::size_t>(scale);
  }
  out.append(text, n);
  return ValueKind::kNumber;
}

ValueKind append_column_value(std::string& out, const ClaimColumn& column, const ClaimRecord& claim,
                              bool digits) {
  const std::string_view chars = column.chars(claim);
  switch (column.form) {
    case ColumnForm::kText: {
      std::size_t size = chars.size();
      while (size > 0 && chars[size - 1] == ' ') --size;
      append_text(out, chars.substr(0, size));
      return ValueKind::kText;
    }
    case ColumnForm::kFiller:
      if (chars.find_first_not_of('\0') != std::string_view::npos) append_raw(out, chars);
      return ValueKind::kText;
    case ColumnForm::kDigits:
      if (all_digits(chars)) {
        out.append(chars);
      } else {
        append_raw(out, chars);
      }
      return ValueKind::kText;
    case ColumnForm::kWhole:
    case ColumnForm::kDecimal:
      if (digits) {
        if (all_digits(chars)) {
          out.append(chars);
        } else {
          append_raw(out, chars);
        }
        return ValueKind::kText;
      }
      return append_number(out, chars, column.scale);
  }
  return ValueKind::kText;
}

bool store_column_value(const ClaimColumn& column, std::string_view value, ClaimRecord& claim,
                        bool digits, std::string& error) {
  if (value.empty()) return true;
  char* to = column.data(claim);
  const bool text = column.form == ColumnForm::kText;
  if (value.starts_with(kRawPrefix))
    return store_raw(value.substr(kRawPrefix.size()), to, column.width, text, error);
  if (text) {
    if (value.size() > column.width) {
      error = quoted_for_message(value) + " is " + std::to_string(value.size()) +
              " characters, the field holds " + std::to_string(column.width);
      return false;
    }
    std::memcpy(to, value.data(), value.size());
    std::memset(to + value.size(), ' ', column.width - value.size());
    return true;
  }
  if (column.form == ColumnForm::kFiller) {
    error = quoted_for_message(value) + " is not a raw value (raw:...), the only form of a filler";
    return false;
  }
  if (digits) return store_digit_string(column, value, to, error);
  return store_number(column, value, to, error);
}

std::string quoted_for_message(std::string_view value) {
  std::string shown = "\"";
  std::size_t count = 0;
  for (char ch : value) {
    if (count == kMostShownChars) {
      shown.append("...");
      break;
    }
    const auto c = static_cast<unsigned char>(ch);
    if (printable(c)) {
      shown.push_back(ch);
    } else {
      const char escape[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0x0F]};
      shown.append(escape, 4);
    }
    ++count;
  }
  shown.push_back('"');
  return shown;
}

}  // namespace quorvelin
