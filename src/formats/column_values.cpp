#include "formats/column_values.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "records/number_text.hpp"

namespace quorvelin {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kMostShownChars = 80;

bool all_digits(std::string_view s) {
  return number_text::all_digits(s.data(), s.size());
}

constexpr bool printable(unsigned char c) {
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

// `value` (at most `width` bytes) and blanks after it: the blanks stored a word at a time
// (Width, when known, makes them a few stores), then the value's bytes over them.
template <std::size_t Width = 0>
void padded_copy(char* to, std::size_t width, std::string_view value) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  if constexpr (Width > 0) {
    constexpr std::array<char, Width> kBlankField = [] {
      std::array<char, Width> blanks{};
      for (char& c : blanks) c = ' ';
      return blanks;
    }();
    std::memcpy(to, kBlankField.data(), Width);
  } else {
    std::size_t i = 0;
    for (; i + 8 <= width; i += 8) std::memcpy(to + i, &kBlanks, 8);
    for (; i < width; ++i) to[i] = ' ';
  }
  const std::size_t n = value.size();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(to + i, value.data() + i, 8);
    std::memcpy(to + n - 8, value.data() + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, value.data(), 4);
    std::memcpy(to + n - 4, value.data() + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = value[i];
  }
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

// Why a number's text does not fit its column; apart from the readers, which it would slow.
[[gnu::cold, gnu::noinline]] bool number_refused(const ClaimColumn& column, std::string_view value,
                                                 number_text::ReadFault fault, std::string& error) {
  const auto scale = static_cast<std::size_t>(column.scale);
  if (fault == number_text::ReadFault::kNotANumber) {
    error = quoted_for_message(value) + " is not a number";
  } else {
    error = quoted_for_message(value) + " is wider than the field (" +
            std::to_string(column.width - scale) + " digits before the point, " +
            std::to_string(scale) + " after)";
  }
  return false;
}

// A number given as the field's digit string, right-aligned.
// A digit string no wider than the field, right-aligned and zero-filled; false when it is not.
bool store_digits(std::string_view value, char* to, std::size_t width) {
  if (value.size() > width || !all_digits(value)) return false;
  std::memset(to, '0', width - value.size());
  value.copy(to + (width - value.size()), value.size());
  return true;
}

bool store_digit_string(const ClaimColumn& column, std::string_view value, char* to,
                        std::string& error) {
  if (store_digits(value, to, column.width)) return true;
  if (!all_digits(value))
    error = quoted_for_message(value) + " is not a digit string";
  else
    error = quoted_for_message(value) + " is " + std::to_string(value.size()) +
            " digits, the field holds " + std::to_string(column.width);
  return false;
}

// What each byte asks of the text around it: a byte outside printable ASCII is written in the
// raw form; a comma, a quote or a backslash asks CSV or JSON to quote or escape the value.
constexpr unsigned char kUnprintable = 1;
constexpr unsigned char kSpecial = 2;
constexpr std::array<unsigned char, 256> kByteClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (std::size_t c = 0; c < classes.size(); ++c)
    if (!printable(static_cast<unsigned char>(c))) classes[c] = kUnprintable;
  classes[','] = classes['"'] = classes['\\'] = kSpecial;
  return classes;
}();

// A field of N bytes (up to sixteen) is looked at as two words, every byte of them at once;
// the bytes of the words beyond the field stand for blanks (text) or zeros (digits).
namespace field_words {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
constexpr std::uint64_t kZeros = 0x3030303030303030ull;

struct Words {
  std::uint64_t low;
  std::uint64_t high;
};

// Count bytes (0 to 8) in the low bytes of a word, the others `fill`.
template <std::size_t Count>
std::uint64_t part(const char* chars, std::uint64_t fill) {
  if constexpr (Count == 0) {
    return fill;
  } else {
    constexpr std::uint64_t kMask = Count == 8 ? ~0ull : ~0ull >> (64 - 8 * Count);
    return (field_digits::chars_word<Count>(chars) >> (8 * (8 - Count))) | (fill & ~kMask);
  }
}

template <std::size_t N>
Words load(const char* chars, std::uint64_t fill) {
  static_assert(N >= 1 && N <= 16);
  if constexpr (N <= 8)
    return {part<N>(chars, fill), fill};
  else
    return {part<8>(chars, fill), part<N - 8>(chars + 8, fill)};
}

// Each byte that is zero flagged in its high bit (any flag means at least one is zero).
std::uint64_t any_zero_byte(std::uint64_t v) {
  return (v - kOnes) & ~v & kHigh;
}
// Each byte that is not zero flagged in its high bit, exactly.
std::uint64_t nonzero_bytes(std::uint64_t v) {
  return (((v & ~kHigh) + ~kHigh) | v) & kHigh;
}
// Any byte outside printable ASCII (below a blank, DEL, or with its high bit set).
std::uint64_t any_unprintable(std::uint64_t x) {
  const std::uint64_t y = x & ~kHigh;
  return (x & kHigh) | ((y - kOnes * 0x20) & ~y & kHigh) | ((y + kOnes) & kHigh);
}
// Any comma, quote or backslash.
std::uint64_t any_special(std::uint64_t x) {
  return any_zero_byte(x ^ (kOnes * ',')) | any_zero_byte(x ^ (kOnes * '"')) |
         any_zero_byte(x ^ (kOnes * '\\'));
}

void store(char* out, Words w) {
  if constexpr (std::endian::native == std::endian::big) {
    w.low = __builtin_bswap64(w.low);
    w.high = __builtin_bswap64(w.high);
  }
  std::memcpy(out, &w.low, 8);
  std::memcpy(out + 8, &w.high, 8);
}

}  // namespace field_words

// The size of the characters without the blanks that pad them.
std::size_t trimmed_size(const char* chars, std::size_t size) {
  while (size > 0 && chars[size - 1] == ' ') --size;
  return size;
}

// Every byte zero: the bytes or'ed a word at a time (a filler of fifty-one bytes is seven looks).
bool all_zero_bytes(std::string_view bytes) {
  const char* const p = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    any |= word;
  }
  for (; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any == 0;
}

// Text without its trailing blanks, or its raw form.
template <std::size_t N>
char* write_text_field(char* out, const ClaimColumn&, const char* chars, Written& written) {
  if constexpr (N == 1) {
    // A one-character code (an indicator, a letter): its class looked up.
    const char c = *chars;
    const unsigned char classes = kByteClasses[static_cast<unsigned char>(c)];
    if ((classes & kUnprintable) != 0) {
      written = Written::kText;
      return write_raw(out, std::string_view(chars, 1));
    }
    written = (classes & kSpecial) != 0 ? Written::kText : Written::kPlainText;
    *out = c;
    return out + (c != ' ');
  } else if constexpr (N > 16) {
    return write_text(out, std::string_view(chars, trimmed_size(chars, N)), written);
  } else {
    using namespace field_words;
    const Words w = load<N>(chars, kBlanks);
    // Most codes of a claim's unused lines are blank.
    if (((w.low ^ kBlanks) | (w.high ^ kBlanks)) == 0) {
      written = Written::kPlainText;
      return out;
    }
    const std::size_t low_size = std::bit_width(nonzero_bytes(w.low ^ kBlanks)) / 8;
    const std::size_t high_size = std::bit_width(nonzero_bytes(w.high ^ kBlanks)) / 8;
    const std::size_t size = high_size != 0 ? 8 + high_size : low_size;
    bool raw = (any_unprintable(w.low) | any_unprintable(w.high)) != 0;
    if constexpr (N >= kRawPrefix.size()) {
      const auto prefix = field_digits::load_in_reading_order<std::uint32_t>(kRawPrefix.data());
      raw = raw || static_cast<std::uint32_t>(w.low) == prefix;
    }
    if (raw) {
      written = Written::kText;
      return write_raw(out, std::string_view(chars, size));
    }
    written =
        (any_special(w.low) | any_special(w.high)) != 0 ? Written::kText : Written::kPlainText;
    store(out, w);
    return out + size;
  }
}

// The digits as they are, or the raw form when they are not all digits.
template <std::size_t N>
char* write_digits_field(char* out, const ClaimColumn&, const char* chars, Written& written) {
  bool digits;
  if constexpr (N > 16) {
    digits = number_text::all_digits(chars, N);
    if (digits) std::memcpy(out, chars, N);
  } else {
    using namespace field_words;
    const Words w = load<N>(chars, kZeros);
    digits = field_digits::all_digits(w.low) && field_digits::all_digits(w.high);
    if (digits) store(out, w);
  }
  if (!digits) {
    written = Written::kText;
    return write_raw(out, std::string_view(chars, N));
  }
  written = Written::kPlainText;
  return out + N;
}

// A filler: empty when all its bytes are zero, else its raw form.
template <std::size_t N>
char* write_filler_field(char* out, const ClaimColumn&, const char* chars, Written& written) {
  const std::string_view bytes(chars, N);
  if (all_zero_bytes(bytes)) {
    written = Written::kPlainText;
    return out;
  }
  written = Written::kText;
  return write_raw(out, bytes);
}

// A number as people write it, at its field's picture, or its raw form.
char* write_number_field(char* out, const ClaimColumn& column, const char* chars,
                         Written& written) {
  if (char* const end = column.number->write(out, chars)) {
    written = Written::kNumber;
    return end;
  }
  written = Written::kText;
  return write_raw(out, std::string_view(chars, column.width));
}

// The same at the picture of Unsigned<N, S>, the digits tested and written with no call between.
template <std::size_t N, std::size_t S>
char* write_number_picture(char* out, const ClaimColumn&, const char* chars, Written& written) {
  if (char* const end = number_text::write_field_if_digits<N, S>(out, chars)) {
    written = Written::kNumber;
    return end;
  }
  written = Written::kText;
  return write_raw(out, std::string_view(chars, N));
}

// The same for the widths no field of the claim has: the width is the column's.
char* write_text_any(char* out, const ClaimColumn& column, const char* chars, Written& written) {
  return write_text(out, std::string_view(chars, trimmed_size(chars, column.width)), written);
}
char* write_digits_any(char* out, const ClaimColumn& column, const char* chars, Written& written) {
  const std::string_view all(chars, column.width);
  if (!number_text::all_digits(chars, column.width)) {
    written = Written::kText;
    return write_raw(out, all);
  }
  written = Written::kPlainText;
  std::memcpy(out, chars, column.width);
  return out + column.width;
}
char* write_filler_any(char* out, const ClaimColumn& column, const char* chars, Written& written) {
  const std::string_view bytes(chars, column.width);
  written = all_zero_bytes(bytes) ? Written::kPlainText : Written::kText;
  return written == Written::kPlainText ? out : write_raw(out, bytes);
}

constexpr std::size_t kMostTypedWidth = 64;

template <std::size_t... N>
constexpr std::array<ColumnWriter, sizeof...(N)> text_writers(std::index_sequence<N...>) {
  return {&write_text_field<N + 1>...};
}
template <std::size_t... N>
constexpr std::array<ColumnWriter, sizeof...(N)> digits_writers(std::index_sequence<N...>) {
  return {&write_digits_field<N + 1>...};
}
template <std::size_t... N>
constexpr std::array<ColumnWriter, sizeof...(N)> filler_writers(std::index_sequence<N...>) {
  return {&write_filler_field<N + 1>...};
}

// By picture: widths 1 to kMostPictureWidth, scales 0 to kMostPictureScale (below the width).
constexpr std::size_t kMostPictureWidth = 16;
constexpr std::size_t kMostPictureScale = 8;
using ScaleWriters = std::array<ColumnWriter, kMostPictureScale + 1>;
template <std::size_t N, std::size_t... S>
constexpr ScaleWriters scale_writers(std::index_sequence<S...>) {
  return {(S < N ? &write_number_picture<N, (S < N ? S : 0)> : nullptr)...};
}
template <std::size_t... N>
constexpr std::array<ScaleWriters, sizeof...(N)> number_writers(std::index_sequence<N...>) {
  return {scale_writers<N + 1>(std::make_index_sequence<kMostPictureScale + 1>())...};
}
constexpr auto kNumberWriters = number_writers(std::make_index_sequence<kMostPictureWidth>());

ColumnWriter number_writer(std::size_t width, int scale) {
  const auto s = static_cast<std::size_t>(scale);
  if (width >= 1 && width <= kMostPictureWidth && scale >= 0 && s <= kMostPictureScale && s < width)
    return kNumberWriters[width - 1][s];
  return &write_number_field;
}

// By width, 1 to kMostTypedWidth.
constexpr auto kTextWriters = text_writers(std::make_index_sequence<kMostTypedWidth>());
constexpr auto kDigitsWriters = digits_writers(std::make_index_sequence<kMostTypedWidth>());
constexpr auto kFillerWriters = filler_writers(std::make_index_sequence<kMostTypedWidth>());

ColumnWriter by_width(const std::array<ColumnWriter, kMostTypedWidth>& writers, std::size_t width,
                      ColumnWriter any) {
  return width >= 1 && width <= kMostTypedWidth ? writers[width - 1] : any;
}

[[gnu::cold, gnu::noinline]] bool text_refused(std::string_view value, std::size_t width,
                                               std::string& error) {
  error = quoted_for_message(value) + " is " + std::to_string(value.size()) +
          " characters, the field holds " + std::to_string(width);
  return false;
}

// A value in the raw form: its prefix compared as one word.
bool is_raw(std::string_view value) {
  return value.size() >= kRawPrefix.size() &&
         field_digits::load_in_reading_order<std::uint32_t>(value.data()) ==
             field_digits::load_in_reading_order<std::uint32_t>(kRawPrefix.data());
}

// Text in its plain form, blank-padded: not a raw value, and no wider than its field. A field
// of up to sixteen bytes is stored as two words read ahead at the value, the bytes past it
// made blanks by masks.
template <std::size_t Width>
bool store_text(std::string_view value, char* to) {
  static_assert(kStoreReadAhead >= number_text::kReadAheadBytes, "a number's store reads ahead");
  const std::size_t n = value.size();
  if (n > Width || is_raw(value)) return false;
  if constexpr (Width <= kStoreReadAhead && std::endian::native == std::endian::little) {
    static_assert(kStoreReadAhead == 16, "a field is at most two words read ahead");
    using field_words::kBlanks;
    const auto kept = [](std::size_t bytes) {
      return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
    };
    std::uint64_t word;
    std::memcpy(&word, value.data(), 8);
    word = (word & kept(n)) | (kBlanks & ~kept(n));
    std::memcpy(to, &word, Width < 8 ? Width : 8);
    if constexpr (Width > 8) {
      const std::size_t high = n > 8 ? n - 8 : 0;
      std::memcpy(&word, value.data() + 8, 8);
      word = (word & kept(high)) | (kBlanks & ~kept(high));
      std::memcpy(to + 8, &word, Width - 8);
    }
  } else {
    padded_copy<Width>(to, Width, value);
  }
  return true;
}

bool store_nothing(std::string_view, char*) {
  return false;
}
bool store_passed_over(std::string_view, char*) {
  return true;
}

// Reading a value back, one reader for each form (text by width): a raw value is read in every
// column, a text one blank-padded.
template <std::size_t Width>
bool read_text_field(const ClaimColumn& column, std::string_view value, char* to,
                     std::string& error) {
  const std::size_t width = Width > 0 ? Width : column.width;
  if (is_raw(value)) return store_raw(value.substr(kRawPrefix.size()), to, width, true, error);
  if (value.size() > width) return text_refused(value, width, error);
  padded_copy<Width>(to, width, value);
  return true;
}

bool read_filler(const ClaimColumn& column, std::string_view value, char* to, std::string& error) {
  if (is_raw(value))
    return store_raw(value.substr(kRawPrefix.size()), to, column.width, false, error);
  error = quoted_for_message(value) + " is not a raw value (raw:...), the only form of a filler";
  return false;
}

// A raw value is never a number (it begins with a letter), so it is looked for only once the
// number's reader has refused the value.
bool read_number(const ClaimColumn& column, std::string_view value, char* to, std::string& error) {
  const number_text::ReadFault fault = column.number->read(value, to);
  if (fault == number_text::ReadFault::kNone) return true;
  if (is_raw(value))
    return store_raw(value.substr(kRawPrefix.size()), to, column.width, false, error);
  return number_refused(column, value, fault, error);
}

bool read_digit_string(const ClaimColumn& column, std::string_view value, char* to,
                       std::string& error) {
  if (is_raw(value))
    return store_raw(value.substr(kRawPrefix.size()), to, column.width, false, error);
  return store_digit_string(column, value, to, error);
}

template <std::size_t... N>
constexpr std::array<ColumnReader, sizeof...(N)> text_readers(std::index_sequence<N...>) {
  return {&read_text_field<N + 1>...};
}
constexpr auto kTextReaders = text_readers(std::make_index_sequence<kMostTypedWidth>());
template <std::size_t... N>
constexpr std::array<ColumnStore, sizeof...(N)> text_stores(std::index_sequence<N...>) {
  return {&store_text<N + 1>...};
}
constexpr auto kTextStores = text_stores(std::make_index_sequence<kMostTypedWidth>());
template <std::size_t Width>
bool store_digit_field(std::string_view value, char* to) {
  return store_digits(value, to, Width);
}
template <std::size_t... N>
constexpr std::array<ColumnStore, sizeof...(N)> digit_stores(std::index_sequence<N...>) {
  return {&store_digit_field<N + 1>...};
}
constexpr auto kDigitStores = digit_stores(std::make_index_sequence<kMostTypedWidth>());

// A string's worth of room for the appending forms.
template <typename Write>
void append_written(std::string& out, std::size_t most, Write write) {
  const std::size_t at = out.size();
  out.resize(at + most);
  char* const end = write(out.data() + at);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

ValueKind kind_of(Written written) {
  return written == Written::kNumber ? ValueKind::kNumber : ValueKind::kText;
}

}  // namespace

char* write_text(char* out, std::string_view text, Written& written) {
  // Copied as it is looked at, eight bytes at a time where there are eight; the raw form writes
  // over it in the rare case.
  using namespace field_words;
  std::uint64_t unprintable = 0;
  std::uint64_t special = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    std::memcpy(out + i, &word, 8);
    unprintable |= any_unprintable(word);
    special |= any_special(word);
  }
  unsigned char classes = (unprintable != 0 ? kUnprintable : 0) | (special != 0 ? kSpecial : 0);
  for (; i < text.size(); ++i) {
    out[i] = text[i];
    classes |= kByteClasses[static_cast<unsigned char>(text[i])];
  }
  if ((classes & kUnprintable) != 0 || text.starts_with(kRawPrefix)) {
    written = Written::kText;
    return write_raw(out, text);
  }
  written = (classes & kSpecial) != 0 ? Written::kText : Written::kPlainText;
  return out + text.size();
}

char* write_text(char* out, std::string_view text) {
  Written written = Written::kText;
  return write_text(out, text, written);
}

char* write_raw(char* out, std::string_view bytes) {
  std::memcpy(out, kRawPrefix.data(), kRawPrefix.size());
  char* p = out + kRawPrefix.size();
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      *p++ = '\\';
      *p++ = '\\';
    } else if (printable(c)) {
      *p++ = ch;
    } else {
      *p++ = '\\';
      *p++ = 'x';
      *p++ = kHex[c >> 4];
      *p++ = kHex[c & 0x0F];
    }
  }
  return p;
}

char* write_number(char* out, std::string_view chars, int scale, ValueKind& kind) {
  if (!number_text::all_digits(chars.data(), chars.size())) {
    kind = ValueKind::kText;
    return write_raw(out, chars);
  }
  kind = ValueKind::kNumber;
  return number_text::write_field(out, chars.data(), chars.size(), static_cast<std::size_t>(scale));
}

std::size_t most_columns_bytes(std::span<const ClaimColumn> columns, std::size_t each) {
  // The two lists every claim is written from are summed once.
  const auto sum = [](std::span<const ClaimColumn> list) {
    std::size_t bytes = 0;
    for (const ClaimColumn& column : list) bytes += most_value_bytes(column.width);
    return bytes;
  };
  static const std::size_t claim = sum(claim_columns());
  static const std::size_t reserved = sum(reserved_columns());
  const std::size_t values = columns.data() == claim_columns().data()      ? claim
                             : columns.data() == reserved_columns().data() ? reserved
                                                                           : sum(columns);
  return values + each * columns.size();
}

ColumnWriters column_writers(ColumnForm form, std::size_t width, int scale, bool number) {
  const ColumnWriter text = by_width(kTextWriters, width, &write_text_any);
  const ColumnWriter digits = by_width(kDigitsWriters, width, &write_digits_any);
  const ColumnWriter filler = by_width(kFillerWriters, width, &write_filler_any);
  switch (form) {
    case ColumnForm::kText:
      return {text, text};
    case ColumnForm::kFiller:
      return {filler, filler};
    case ColumnForm::kDigits:
      return {digits, digits};
    case ColumnForm::kWhole:
    case ColumnForm::kDecimal:
      return {number ? number_writer(width, scale) : digits, digits};
  }
  return {text, text};
}

ColumnReaders column_readers(ColumnForm form, std::size_t width, bool number) {
  switch (form) {
    case ColumnForm::kText: {
      const ColumnReader text =
          width >= 1 && width <= kMostTypedWidth ? kTextReaders[width - 1] : &read_text_field<0>;
      return {text, text};
    }
    case ColumnForm::kFiller:
      return {&read_filler, &read_filler};
    case ColumnForm::kDigits:
    case ColumnForm::kWhole:
    case ColumnForm::kDecimal:
      return {number ? &read_number : &read_digit_string, &read_digit_string};
  }
  return {&read_filler, &read_filler};
}

ColumnStores column_stores(ColumnForm form, std::size_t width,
                           const number_text::FieldNumberText* number) {
  const bool typed = width >= 1 && width <= kMostTypedWidth;
  const ColumnStore text = typed ? kTextStores[width - 1] : &store_nothing;
  const ColumnStore digits = typed ? kDigitStores[width - 1] : &store_nothing;
  switch (form) {
    case ColumnForm::kText:
      return {text, text};
    case ColumnForm::kFiller:
      break;
    case ColumnForm::kDigits:
    case ColumnForm::kWhole:
    case ColumnForm::kDecimal:
      return {number != nullptr ? number->store : digits, digits};
  }
  return {&store_nothing, &store_nothing};
}

ValueStore value_store(const ClaimColumn* column) {
  if (column == nullptr) return {{&store_passed_over, &store_passed_over}, 0};
  return {column->stores, column->offset};
}

ValueStore past_last_column() {
  return {{&store_nothing, &store_nothing}, 0};
}

char* write_column_value(char* out, const ClaimColumn& column, const ClaimRecord& claim,
                         bool digits, Written& written) {
  const char* const chars = reinterpret_cast<const char*>(&claim) + column.offset;
  return (digits ? column.writers.digits : column.writers.plain)(out, column, chars, written);
}

void append_text(std::string& out, std::string_view text) {
  append_written(out, most_value_bytes(text.size()), [&](char* p) { return write_text(p, text); });
}

void append_raw(std::string& out, std::string_view bytes) {
  append_written(out, most_value_bytes(bytes.size()), [&](char* p) { return write_raw(p, bytes); });
}

ValueKind append_number(std::string& out, std::string_view chars, int scale) {
  ValueKind kind = ValueKind::kNumber;
  append_written(out, most_value_bytes(chars.size()),
                 [&](char* p) { return write_number(p, chars, scale, kind); });
  return kind;
}

ValueKind append_column_value(std::string& out, const ClaimColumn& column, const ClaimRecord& claim,
                              bool digits) {
  Written written = Written::kText;
  append_written(out, most_value_bytes(column.width),
                 [&](char* p) { return write_column_value(p, column, claim, digits, written); });
  return kind_of(written);
}

bool store_column_value(const ClaimColumn& column, std::string_view value, ClaimRecord& claim,
                        bool digits, std::string& error) {
  if (value.empty()) return true;
  const ColumnReader read = digits ? column.readers.digits : column.readers.plain;
  return read(column, value, column.data(claim), error);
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
