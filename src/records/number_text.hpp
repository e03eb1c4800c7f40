#pragma once
// A number's text, read and written at its field's scale, once for every front end: a field's
// digit characters "000141326" of scale 2 are written "1413.26", and "1413.26", "1413.260" or
// "001413.26" read back as those nine digits; an exact value of units at a scale ("-1234.56")
// is written the same way. Writers put the characters at a caller's buffer and return where
// they end: a claim carries some hundred numbers, and no number builds a string of its own.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin::number_text {

// The most characters a number of a field (at most 30 digits) or an exact value (a 128-bit
// count of units, at most 39 digits, of a scale up to kMostChars - 3) takes: digits, a zero
// before the point, the point, a sign.
inline constexpr std::size_t kMostChars = 48;

namespace detail {

constexpr std::uint64_t kZeroChars = 0x3030303030303030ull;  // "00000000"

// Copies n bytes by whole words, the last word overlapping the one before it.
inline void copy_short(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Eight characters in memory order as one word whose first character is its lowest byte.
inline std::uint64_t word_at(const char* p) {
  return field_digits::load_in_reading_order<std::uint64_t>(p);
}

// The number of '0' characters that lead the n characters at p.
inline std::size_t leading_zeros(const char* p, std::size_t n) {
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t other = word_at(p + i) ^ kZeros;
    if (other != 0) return i + static_cast<std::size_t>(std::countr_zero(other)) / 8;
  }
  while (i < n && p[i] == '0') ++i;
  return i;
}

// u (below 10^16) as its digits without leading zeros (one digit for 0), ending at `end`;
// returns where they begin. Eight digits at a time are worked out in their byte lanes.
inline char* digits_before(char* end, std::uint64_t u) {
  constexpr std::uint64_t kEight = 100'000'000;
  char* p = end;
  if (u >= kEight) {
    const std::uint64_t high = u / kEight;
    p -= 8;
    field_digits::write<8>(p, static_cast<std::uint32_t>(u - high * kEight));
    u = high;
  }
  char low[8];
  field_digits::write<8>(low, static_cast<std::uint32_t>(u));
  std::size_t zeros = leading_zeros(low, 7);
  std::memcpy(p - 8, low, 8);
  return p - 8 + zeros;
}

// The digits [first, end) of a count of units with its sign and the point before its last
// `places` digits, zeros put before them where there are not more digits than places; [first,
// end) has room before it for those zeros.
inline char* with_point(char* out, bool negative, char* first, char* end, std::size_t places) {
  while (static_cast<std::size_t>(end - first) <= places) *--first = '0';
  char* p = out;
  if (negative) *p++ = '-';
  const auto whole = static_cast<std::size_t>(end - first) - places;
  copy_short(p, first, whole);
  p += whole;
  if (places > 0) {
    *p++ = '.';
    copy_short(p, end - places, places);
    p += places;
  }
  return p;
}

}  // namespace detail

// Why a number's text does not fit a field.
enum class ReadFault {
  kNone,
  kNotANumber,  // not digits with at most one point, or nothing but a point
  kTooWide,     // more digits before the point, or more decimals (beyond trailing zeros), than
                // the field holds
};

// True when every one of the n characters is '0' to '9'.
inline bool all_digits(const char* p, std::size_t n) {
  if (n >= 8) {
    std::size_t i = 0;
    for (; i + 8 < n; i += 8)
      if (!field_digits::all_digits(detail::word_at(p + i))) return false;
    return field_digits::all_digits(detail::word_at(p + n - 8));
  }
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// The width digit characters of a field of `scale` decimals as the number people write:
// leading zeros dropped but the one before the point, the point before the last `scale`
// digits ("0.5500", "3", "1413.26"). The caller has seen that they are all digits. At most
// width + 1 characters.
inline char* write_field(char* out, const char* digits, std::size_t width, std::size_t scale) {
  const std::size_t point = width - scale;
  const std::size_t first = point == 0 ? 0 : detail::leading_zeros(digits, point - 1);
  const std::size_t whole = point - first;
  if (scale == 0) {
    detail::copy_short(out, digits + first, whole);
    return out + whole;
  }
  char* p = out;
  if (whole == 0) {
    *p++ = '0';
  } else {
    detail::copy_short(p, digits + first, whole);
    p += whole;
  }
  *p++ = '.';
  detail::copy_short(p, digits + point, scale);
  return p + scale;
}

// Units of 10^-scale with exactly `scale` decimals: "-1234.56", "0.0500", "7".
char* write_wide_units(char* out, __int128 units, int scale);
inline char* write_units(char* out, std::int64_t units, int scale) {
  const std::uint64_t magnitude =
      units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  constexpr std::uint64_t kSixteenDigits = 10'000'000'000'000'000ull;
  if (magnitude >= kSixteenDigits || scale < 0 || scale > 15)
    return write_wide_units(out, units, scale);
  if (magnitude == 0) {
    // Most amounts of a trace are zero: "0", "0.00", "0.0000".
    std::memcpy(out, "0.000000000000000", 17);
    return out + (scale > 0 ? scale + 2 : 1);
  }
  char digits[24];
  char* const end = digits + sizeof digits;
  char* first = detail::digits_before(end, magnitude);
  return detail::with_point(out, units < 0, first, end, static_cast<std::size_t>(scale));
}
inline char* write_decimal(char* out, const Decimal& value) {
  const Decimal::Units u = value.units();
  if (u >= INT64_MIN && u <= INT64_MAX)
    return write_units(out, static_cast<std::int64_t>(u), value.scale());
  return write_wide_units(out, u, value.scale());
}

// "1413.26", "5" or "003" into the width digits of a field of `scale` decimals, right-aligned
// and zero-filled; zeros beyond the field's decimals change nothing. The field is left as it
// was when the text does not fit.
ReadFault read_field(std::string_view text, char* digits, std::size_t width, std::size_t scale);

// The same at the picture of a field type: its width and scale are known when the program is
// built, so every copy is of a fixed size and the leading zeros are counted without a branch
// for each; the claim formats call these through the field's entry in the catalogue.
namespace detail {

// The number of '0' characters leading the Count characters at p (a word at a time).
template <std::size_t Count>
inline std::size_t leading_zeros_of(const char* p) {
  if constexpr (Count == 0) {
    return 0;
  } else {
    constexpr std::size_t kFirst = Count < 8 ? Count : 8;
    std::uint64_t other = field_digits::chars_word<kFirst>(p) >> (8 * (8 - kFirst));
    other ^= 0x3030303030303030ull >> (8 * (8 - kFirst));
    if constexpr (Count <= 8) {
      return other == 0 ? Count : static_cast<std::size_t>(std::countr_zero(other)) / 8;
    } else {
      return other == 0 ? 8 + leading_zeros_of<Count - 8>(p + 8)
                        : static_cast<std::size_t>(std::countr_zero(other)) / 8;
    }
  }
}

}  // namespace detail

template <std::size_t N, std::size_t S>
inline bool all_digits(const Unsigned<N, S>& field) {
  return field.numeric();
}

namespace detail {

using FieldWord = unsigned __int128;

// The N characters (at most sixteen) of a field in one 128-bit word, the first in its lowest
// byte, the bytes past them zero.
template <std::size_t N>
inline FieldWord field_chars(const char* digits) {
  constexpr std::size_t kLow = N < 8 ? N : 8;
  FieldWord chars = field_digits::chars_word<kLow>(digits) >> (8 * (8 - kLow));
  if constexpr (N > 8)
    chars |= static_cast<FieldWord>(field_digits::chars_word<N - 8>(digits + 8) >> (8 * (16 - N)))
             << 64;
  return chars;
}

// N '0' characters as field_chars holds them.
template <std::size_t N>
constexpr FieldWord kZeroField = (FieldWord{kZeroChars >> (N >= 8 ? 0 : 8 * (8 - N))}) |
                                 (N > 8 ? FieldWord{kZeroChars >> (8 * (16 - N))} << 64
                                        : FieldWord{0});

// The text of a field's digits held as field_chars holds them: the point put in, the leading
// zeros but the one before the point shifted out, and the whole word stored (the caller's room
// is that wide).
template <std::size_t N, std::size_t S>
inline char* write_chars(char* out, FieldWord chars) {
  constexpr std::size_t kPoint = N - S;
  constexpr std::size_t kLength = N + (S > 0 ? 1 : 0);
  static_assert(kLength <= 16);
  const FieldWord others = chars ^ kZeroField<N>;
  std::size_t first;
  if constexpr (kPoint - 1 <= 8)
    first = std::min<std::size_t>(
        static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(others))) / 8,
        kPoint - 1);
  else
    first = std::min<std::size_t>(
        static_cast<std::uint64_t>(others) != 0
            ? static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(others))) / 8
            : 8 + static_cast<std::size_t>(
                      std::countr_zero(static_cast<std::uint64_t>(others >> 64))) /
                      8,
        kPoint - 1);
  if constexpr (S > 0) {
    const FieldWord whole = chars & ((FieldWord{1} << (8 * kPoint)) - 1);
    chars = whole | FieldWord{'.'} << (8 * kPoint) | (chars >> (8 * kPoint)) << (8 * (kPoint + 1));
  }
  chars >>= 8 * first;
  // By halves: not every compiler has a 128-bit byte swap.
  if constexpr (std::endian::native == std::endian::big)
    chars = FieldWord{__builtin_bswap64(static_cast<std::uint64_t>(chars))} << 64 |
            __builtin_bswap64(static_cast<std::uint64_t>(chars >> 64));
  std::memcpy(out, &chars, sizeof chars);
  return out + (kLength - first);
}

}  // namespace detail

// write_field at the picture of Unsigned<N, S>; the digits are all '0' to '9'. A text of up to
// sixteen characters is formed in one 128-bit word (detail::write_chars).
template <std::size_t N, std::size_t S>
inline char* write_field(char* out, const char* digits) {
  static_assert(S < N, "a number has a digit before its point");
  constexpr std::size_t kPoint = N - S;
  constexpr std::size_t kLength = N + (S > 0 ? 1 : 0);
  if constexpr (kLength <= 16) {
    return detail::write_chars<N, S>(out, detail::field_chars<N>(digits));
  } else {
    const std::size_t first = detail::leading_zeros_of<kPoint - 1>(digits);
    char text[2 * kLength];
    std::memcpy(text, digits, kPoint);
    if constexpr (S > 0) {
      text[kPoint] = '.';
      std::memcpy(text + kPoint + 1, digits + kPoint, S);
    }
    std::memcpy(out, text + first, kLength);
    return out + (kLength - first);
  }
}

// The same when the field's characters are all digits, null (writing nothing) when they are
// not. Up to sixteen characters are tested in the word they are written from, and a field of
// zeros (most amounts of a claim) is written at once.
template <std::size_t N, std::size_t S>
inline char* write_field_if_digits(char* out, const char* digits) {
  if constexpr (N + (S > 0 ? 1 : 0) <= 16) {
    const detail::FieldWord chars = detail::field_chars<N>(digits);
    // The bytes past the field as '0's, for the test of whole words.
    constexpr detail::FieldWord kPastField = detail::kZeroField<16> ^ detail::kZeroField<N>;
    const detail::FieldWord padded = chars | kPastField;
    if (!field_digits::all_digits(static_cast<std::uint64_t>(padded)) ||
        (N > 8 && !field_digits::all_digits(static_cast<std::uint64_t>(padded >> 64))))
      return nullptr;
    if (chars == detail::kZeroField<N>) {
      std::memcpy(out, "0.0000000000000000", 16);
      return out + (S > 0 ? S + 2 : 1);
    }
    return detail::write_chars<N, S>(out, chars);
  } else {
    if (!all_digits(*reinterpret_cast<const Unsigned<N, S>*>(digits))) return nullptr;
    return write_field<N, S>(out, digits);
  }
}

// The most bytes write_field<N, S> stores at once (the characters past its end are not text).
inline constexpr std::size_t kMostFieldBytes = 32;

namespace detail {

// The n bytes below a word's byte n (n at most 8) as a mask.
constexpr std::uint64_t low_bytes(std::size_t n) {
  return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
}

// The n characters at p (1 to 8) as a word in reading order, the bytes after them '0': two
// loads that may overlap, where the overlapping bytes are the same characters.
inline std::uint64_t short_text_word(const char* p, std::size_t n) {
  std::uint64_t word;
  if (n >= 4) {
    word = field_digits::load_in_reading_order<std::uint32_t>(p) |
           static_cast<std::uint64_t>(field_digits::load_in_reading_order<std::uint32_t>(p + n - 4))
               << (8 * (n - 4));
  } else if (n >= 2) {
    word = field_digits::load_in_reading_order<std::uint16_t>(p) |
           static_cast<std::uint64_t>(field_digits::load_in_reading_order<std::uint16_t>(p + n - 2))
               << (8 * (n - 2));
  } else {
    word = static_cast<unsigned char>(*p);
  }
  return word | (kZeroChars & ~low_bytes(n));
}

}  // namespace detail

// A field's picture as the one-word reading takes it: at most eight digits before the point
// and eight after.
struct WordPicture {
  std::size_t point;  // digits before the point
  std::size_t scale;  // after it
};

constexpr bool read_by_word(std::size_t width, std::size_t scale) {
  return std::endian::native == std::endian::little && scale < width && width - scale <= 8 &&
         scale <= 8;
}

// The n characters (1 to 8) of a word in reading order, its bytes after them '0', as the digits
// of a field of the picture, its first digit in the lowest byte of `field` (the bytes past the
// field's width are not its). The characters are looked at as their values less '0' (a digit
// its value, the point 0x1E, past the text 0), so that the '0's around the whole part and the
// decimals are the zeros that shifts bring in: every character is tested at once, the point
// found by its flag, and both parts put in place by shifts, with no branch but for a refusal.
[[gnu::always_inline]] inline ReadFault read_word(std::uint64_t word, std::size_t n,
                                                  WordPicture picture, unsigned __int128& field) {
  using detail::kZeroChars;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t values = word ^ kZeroChars;
  // Each byte not a digit flagged (a byte above 9 or with its high bit reaches the high bit
  // when 0x76 is added; where a byte's sum carries into the next, that byte is flagged anyway).
  const std::uint64_t flags = (values | (values + 0x7676767676767676ull)) & kHigh;
  // At most one flag, on a point, and not the point alone.
  const std::uint64_t flagged = (flags >> 7) * 0xFF;
  if ((((values ^ 0x1E1E1E1E1E1E1E1Eull) & flagged) | (flags & (flags - 1)) |
       (n == 1 ? flags : 0)) != 0)
    return ReadFault::kNotANumber;
  // With no point, there is no flag and the point is after the last character.
  const std::size_t point = std::min<std::size_t>(std::countr_zero(flags) / 8, n);
  // The whole part's leading digits beyond the field's must be zeros, as must the decimals
  // beyond its scale. A shift of 4k twice is one of 8k that may be of 64.
  const std::size_t beyond = point > picture.point ? point - picture.point : 0;
  const std::size_t after = 4 * (point + 1);
  const std::uint64_t decimals = values >> after >> after;
  if (((values & ((std::uint64_t{1} << (8 * beyond)) - 1)) |
       (decimals & ~detail::low_bytes(picture.scale))) != 0)
    return ReadFault::kTooWide;
  // The digits before the point end at the field's point.
  const std::uint64_t whole = point >= picture.point ? values >> (8 * (point - picture.point))
                                                     : values << (4 * (picture.point - point))
                                                              << (4 * (picture.point - point));
  using Word = unsigned __int128;
  field = (Word{whole & detail::low_bytes(picture.point)} | Word{decimals} << (8 * picture.point)) |
          (Word{kZeroChars} << 64 | kZeroChars);
  return ReadFault::kNone;
}

// The n characters (1 to 8) at p as a word in reading order, the bytes after them '0', where
// the eight bytes at p may be read (those past the text being no part of it): one load and a
// mask.
inline constexpr std::size_t kReadAheadBytes = 8;
inline std::uint64_t text_word_ahead(const char* p, std::size_t n) {
  const std::uint64_t kept = ~std::uint64_t{0} >> (8 * (8 - n));
  return (detail::word_at(p) & kept) | (detail::kZeroChars & ~kept);
}

namespace detail {

// `count` digit values in the low bytes of a word (at most eight, and at least N - 7) as
// the last of the N digits of a field, the digits before them '0': the shift is of less than
// a word.
template <std::size_t N>
[[gnu::always_inline]] inline FieldWord digits_at_end(std::uint64_t values, std::size_t count) {
  const std::size_t shift = 8 * (N - count);
  // By halves, the high one shifted twice so that neither shift is of a whole word.
  const std::uint64_t high = values >> 1 >> (63 - shift);
  return (FieldWord{high} << 64 | values << shift) | kZeroField<N>;
}

// A number's text in the form this program writes it at the picture of Unsigned<N, S> (its
// decimals exactly, after a point, or only digits when it has none; no more digits before the
// point than the field's), as the values less '0' of n characters (1 to 8) of a word: the
// point is then where the form puts it, so the text is tested once and its digits moved in
// place by one shift. False, with nothing done, for any other text.
template <std::size_t N, std::size_t S>
[[gnu::always_inline]] inline bool read_written_form(std::uint64_t values, std::size_t n,
                                                     FieldWord& field) {
  constexpr std::size_t kPoint = N - S;
  // Each byte that is no digit's value flagged in its high bit (a carry out of a byte only
  // follows a byte flagged anyway).
  const auto any_not_digit = [](std::uint64_t v) {
    return ((v | (v + 0x7676767676767676ull)) & 0x8080808080808080ull) != 0;
  };
  if constexpr (S == 0) {
    if (n > kPoint || any_not_digit(values)) return false;
    field = digits_at_end<N>(values, n);
  } else {
    if (n < S + 2 || n > kPoint + S + 1) return false;
    const std::size_t point = n - S - 1;
    const std::uint64_t at_point = std::uint64_t{0xFF} << (8 * point);
    if ((values & at_point) != std::uint64_t{'.' ^ '0'} << (8 * point) ||
        any_not_digit(values & ~at_point))
      return false;
    // The digits closed up over the point.
    const std::uint64_t before = low_bytes(point);
    const std::uint64_t closed = (values & before) | ((values >> 8) & ~before);
    field = digits_at_end<N>(closed, n - 1);
  }
  return true;
}

// A text of up to eight characters read as one word (read_word), its word loaded at once where
// kReadAheadBytes may be read at it; other texts by the plain reader.
template <std::size_t N, std::size_t S, bool kAhead>
[[gnu::always_inline]] inline ReadFault read_text(std::string_view text, char* digits) {
  const std::size_t n = text.size();
  if constexpr (!read_by_word(N, S)) {
    return read_field(text, digits, N, S);
  } else {
    if (n - 1 >= 8) return read_field(text, digits, N, S);
    const std::uint64_t word =
        kAhead ? text_word_ahead(text.data(), n) : short_text_word(text.data(), n);
    FieldWord field;
    if (read_written_form<N, S>(word ^ kZeroChars, n, field)) {
      std::memcpy(digits, &field, N);
      return ReadFault::kNone;
    }
    const ReadFault fault = read_word(word, n, WordPicture{N - S, S}, field);
    if (fault == ReadFault::kNone) std::memcpy(digits, &field, N);
    return fault;
  }
}

}  // namespace detail

// read_field at the picture of Unsigned<N, S>.
template <std::size_t N, std::size_t S>
[[gnu::always_inline]] inline ReadFault read_field(std::string_view text, char* digits) {
  return detail::read_text<N, S, false>(text, digits);
}
// The same for a text at which kReadAheadBytes may be read.
template <std::size_t N, std::size_t S>
[[gnu::always_inline]] inline ReadFault read_field_ahead(std::string_view text, char* digits) {
  return detail::read_text<N, S, true>(text, digits);
}

// A field type's text, as the catalogue of a record's fields carries it for each number field.
struct FieldNumberText {
  // Null, writing nothing, when the field's characters are not all digits.
  char* (*write)(char* out, const char* digits);
  ReadFault (*read)(std::string_view text, char* digits);
  // read_field_ahead (kReadAheadBytes may be read at the text), true when the text was read
  // into the field.
  bool (*store)(std::string_view text, char* digits);
};

namespace detail {

// read_field_ahead's way for any text: apart from the written form's, which then needs no frame.
template <std::size_t N, std::size_t S>
[[gnu::noinline]] bool store_text(std::string_view text, char* digits) {
  return read_text<N, S, true>(text, digits) == ReadFault::kNone;
}

}  // namespace detail

template <std::size_t N, std::size_t S>
inline bool store_field(std::string_view text, char* digits) {
  if constexpr (read_by_word(N, S)) {
    const std::size_t n = text.size();
    detail::FieldWord field;
    if (n - 1 < 8 && detail::read_written_form<N, S>(
                         text_word_ahead(text.data(), n) ^ detail::kZeroChars, n, field)) {
      std::memcpy(digits, &field, N);
      return true;
    }
  }
  return detail::store_text<N, S>(text, digits);
}

template <std::size_t N, std::size_t S>
inline constexpr FieldNumberText kFieldNumberText = {
    &write_field_if_digits<N, S>,
    &read_field<N, S>,
    &store_field<N, S>,
};

// The text of a number field.
template <std::size_t N, std::size_t S>
inline char* write_field(char* out, const Unsigned<N, S>& field) {
  return write_field<N, S>(out, field.digits);
}

}  // namespace quorvelin::number_text
