#pragma once
// Fields of fixed-layout records: character arrays that know their picture. A record built from
// them has no padding, so its size is the layout's size and it can be copied as bytes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "records/decimal.hpp"

namespace quorvelin {

// Bytes that no module reads or writes (fillers, separators of table entries).
template <std::size_t N>
struct Filler {
  char bytes[N];
};

// Text of N characters, blank-padded on the right.
template <std::size_t N>
struct Text {
  static constexpr std::size_t width = N;
  char chars[N];

  std::string_view view() const { return std::string_view(chars, N); }
  std::string str() const { return std::string(chars, N); }
  // Copies `text`, cut at N characters or padded with blanks.
  void assign(std::string_view text) {
    std::size_t n = text.size() < N ? text.size() : N;
    std::memcpy(chars, text.data(), n);
    std::memset(chars + n, ' ', N - n);
  }
  void fill(char c) { std::memset(chars, c, N); }
  void blank() { fill(' '); }
  // Codes are tested for blanks on every line of every claim: compared with a row of blanks
  // of the same width, the compiler tests a short code in one or two loads.
  bool is_blank() const { return std::memcmp(chars, kBlanks.chars, N) == 0; }
  // Exact comparison of all N characters with `text` padded by blanks.
  bool equals(std::string_view text) const {
    if (text.size() > N) return false;
    if (std::memcmp(chars, text.data(), text.size()) != 0) return false;
    for (std::size_t i = text.size(); i < N; ++i)
      if (chars[i] != ' ') return false;
    return true;
  }
  friend bool operator==(const Text& a, const Text& b) {
    return std::memcmp(a.chars, b.chars, N) == 0;
  }

 private:
  struct Blanks {
    char chars[N];
  };
  static constexpr Blanks make_blanks() {
    Blanks b{};
    for (char& c : b.chars) c = ' ';
    return b;
  }
  static constexpr Blanks kBlanks = make_blanks();
};

// The last character of a numeric field keeps its low four bits and gets 3 as its high four
// bits, so a digit stays itself and a sign-carrying character becomes the digit of its value.
inline void force_plain_digit(char& c) {
  c = static_cast<char>((static_cast<unsigned char>(c) & 0x0F) | 0x30);
}

namespace field_digits {

// Each of the eight bytes is '0' to '9': its high half is 3, and adding 6 to its low half
// does not carry into the high half (the low half is at most 9). The high halves are tested
// first, so the addition cannot carry from one byte into the next.
inline bool all_digits(std::uint64_t word) {
  constexpr std::uint64_t kAllZeroDigits = 0x3030303030303030ull;  // "00000000"
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
  return (word & kHighHalves) == kAllZeroDigits &&
         ((word + 0x0606060606060606ull) & kHighHalves) == kAllZeroDigits;
}

// Characters read as one word with the first of them in its lowest byte, on any machine.
template <typename Word>
inline Word load_in_reading_order(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof(word));
  if constexpr (std::endian::native == std::endian::big && sizeof(Word) > 1) {
    if constexpr (sizeof(Word) == 2) word = __builtin_bswap16(word);
    if constexpr (sizeof(Word) == 4) word = __builtin_bswap32(word);
    if constexpr (sizeof(Word) == 8) word = __builtin_bswap64(word);
  }
  return word;
}

// Count characters (1 to 8) as the last bytes of a word in reading order, the bytes before them
// zero: two loads that may overlap, where the overlapping bytes are the same characters.
template <std::size_t Count>
inline std::uint64_t chars_word(const char* p) {
  static_assert(Count >= 1 && Count <= 8);
  std::uint64_t word;
  if constexpr (Count == 8) {
    word = load_in_reading_order<std::uint64_t>(p);
  } else if constexpr (Count >= 4) {
    word = load_in_reading_order<std::uint32_t>(p) |
           static_cast<std::uint64_t>(load_in_reading_order<std::uint32_t>(p + Count - 4))
               << (8 * (Count - 4));
  } else if constexpr (Count >= 2) {
    word = load_in_reading_order<std::uint16_t>(p) |
           static_cast<std::uint64_t>(load_in_reading_order<std::uint16_t>(p + Count - 2))
               << (8 * (Count - 2));
  } else {
    word = static_cast<unsigned char>(*p);
  }
  if constexpr (Count < 8) word <<= 8 * (8 - Count);
  return word;
}

// The number eight characters in reading order spell, each taken by its low four bits: pairs,
// then fours, then all eight are combined in every lane at once. Even with every low half 15
// no lane carries into the next (165, 16665, 166666665 are each below their lane's limit).
inline std::uint64_t eight_digit_value(std::uint64_t word) {
  word &= 0x0F0F0F0F0F0F0F0Full;
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFull;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFull;
  return (word * 10000 + (word >> 32)) & 0xFFFFFFFFull;
}

// The value of Count characters (at most 18) at p, eight at a time from the right.
template <std::size_t Count>
inline std::uint64_t digits_value(const char* p) {
  static_assert(Count >= 1 && Count <= 18);
  if constexpr (Count <= 8) {
    return eight_digit_value(chars_word<Count>(p));
  } else {
    return digits_value<Count - 8>(p) * 100'000'000 +
           eight_digit_value(load_in_reading_order<std::uint64_t>(p + Count - 8));
  }
}

// u (below 10^8) as the eight digit characters of one word, in memory order: every digit
// is worked out at once in its own byte rather than one pair after another. The halves of
// four digits go into the two 32-bit lanes, each lane into two 16-bit pairs, each pair into
// two bytes; each step divides every lane at once by multiplying by a reciprocal that is
// exact over the lane's whole range.
inline std::uint64_t eight_digit_word(std::uint32_t u) {
  const std::uint64_t halves = (u / 10000) | static_cast<std::uint64_t>(u % 10000) << 32;
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  const std::uint64_t digits = tens | (pairs - tens * 10) << 8;
  std::uint64_t word = digits | 0x3030303030303030ull;
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// u (below 10^Count, Count at most 8) as exactly Count digit characters.
template <std::size_t Count>
inline void write(char* out, std::uint32_t u) {
  static_assert(Count >= 1 && Count <= 8);
  std::uint64_t word = eight_digit_word(u);
  // The last Count of the eight characters; the ones before them are leading zeros.
  if constexpr (Count < 8) {
    if constexpr (std::endian::native == std::endian::little)
      word >>= 8 * (8 - Count);
    else
      word <<= 8 * (8 - Count);
  }
  std::memcpy(out, &word, Count);
}

// u (below 10^Count) as exactly Count digit characters: eight-digit parts written apart.
template <std::size_t Count>
inline void write_wide(char* out, std::uint64_t u) {
  if constexpr (Count <= 8) {
    write<Count>(out, static_cast<std::uint32_t>(u));
  } else {
    constexpr std::uint64_t kEightDigits = 100'000'000;
    const std::uint64_t high = u / kEightDigits;
    write_wide<Count - 8>(out, high);
    write<8>(out + (Count - 8), static_cast<std::uint32_t>(u - high * kEightDigits));
  }
}

}  // namespace field_digits

// Unsigned number of N digit characters with S implied decimals.
template <std::size_t N, std::size_t S = 0>
struct Unsigned {
  static_assert(N >= 1 && N <= 30 && S <= N);
  static constexpr std::size_t width = N;
  static constexpr std::size_t scale = S;
  char digits[N];

  std::string_view view() const { return std::string_view(digits, N); }
  // All N characters '0' to '9'.
  bool numeric() const {
    if constexpr (N == 1) {
      return digits[0] >= '0' && digits[0] <= '9';
    } else if constexpr (N < 8) {
      // Counts and days are tested twice on every claim: their characters go into one word
      // (two overlapping loads, the rest of the word '0's) and are tested together.
      return all_digits(short_word());
    } else {
      // Eight characters at a time, the last word overlapping the one before it (some
      // characters are then looked at twice). Amounts and rates are nine digits or more.
      for (std::size_t i = 0; i + 8 < N; i += 8)
        if (!all_digits(word_at(i))) return false;
      return all_digits(word_at(N - 8));
    }
  }
  // Exact value, each character read by its low four bits (a blank reads as 0).
  Decimal value() const {
    if constexpr (N <= kDigitsIn64Bits) {
      return Decimal(static_cast<Decimal::Units>(field_digits::digits_value<N>(digits)),
                     static_cast<int>(S));
    } else {
      Decimal::Units u = 0;
      for (char c : digits) u = u * 10 + digit_of(c);
      return Decimal(u, static_cast<int>(S));
    }
  }
  // Whole-number value of a field without decimals (visits, units, days, dates).
  long long whole() const {
    if constexpr (N <= kDigitsIn64Bits) {
      return static_cast<long long>(field_digits::digits_value<N>(digits));
    } else {
      long long u = 0;
      for (char c : digits) u = u * 10 + digit_of(c);
      return u;
    }
  }
  // As whole() < Limit for a limit of one digit, without the value: every character but the last
  // counts zero by its low four bits, and the last counts less than Limit.
  template <unsigned Limit>
  bool whole_is_below() const {
    static_assert(Limit >= 1 && Limit <= 10 && N >= 2 && N <= 9);
    return (field_digits::chars_word<N - 1>(digits) & 0x0F0F0F0F0F0F0F0Full) == 0 &&
           (static_cast<unsigned char>(digits[N - 1]) & 0x0Fu) < Limit;
  }
  // Stores x in this field's picture: decimals beyond S and integer digits beyond N are
  // dropped, the sign is dropped.
  void store(Decimal x) {
    const Decimal::Units u = x.truncate(static_cast<int>(S)).abs().units();
    // Amounts of pricing fit in 64 bits, where dividing by ten is a multiplication.
    if constexpr (N <= kDigitsIn64Bits) {
      if (u <= static_cast<Decimal::Units>(UINT64_MAX)) {
        store_digits_of(static_cast<std::uint64_t>(u));
        return;
      }
    }
    store_digits(u);
  }
  // As store(Decimal::of(x)), without the 128-bit value: a whole number is its own units.
  void store_whole(long long x) {
    if constexpr (S == 0 && N <= kDigitsIn64Bits) {
      // The sign is dropped; the magnitude of the most negative value is taken without overflow.
      const auto u = static_cast<std::uint64_t>(x);
      store_digits_of(x < 0 ? 0 - u : u);
    } else {
      store(Decimal::of(x));
    }
  }
  void zero() { std::memset(digits, '0', N); }
  void fill(char c) { std::memset(digits, c, N); }
  void force_last_digit() { force_plain_digit(digits[N - 1]); }
  // Copies the characters of `text` (N of them, or blank-padded) as they are.
  void assign_chars(std::string_view text) {
    std::size_t n = text.size() < N ? text.size() : N;
    std::memcpy(digits, text.data(), n);
    std::memset(digits + n, ' ', N - n);
  }

 private:
  static constexpr std::uint64_t kAllZeroDigits = 0x3030303030303030ull;  // "00000000"
  std::uint64_t word_at(std::size_t i) const {
    std::uint64_t word;
    std::memcpy(&word, digits + i, sizeof(word));
    return word;
  }
  template <typename Word>
  Word load_at(std::size_t i) const {
    Word word;
    std::memcpy(&word, digits + i, sizeof(word));
    return word;
  }
  // The N characters (2 to 7) in one word, from the first and the last characters that fill a
  // half or a quarter of it; the bytes no character reaches are '0'.
  std::uint64_t short_word() const {
    if constexpr (N >= 4) {
      return load_at<std::uint32_t>(0) | static_cast<std::uint64_t>(load_at<std::uint32_t>(N - 4))
                                             << 32;
    } else {
      return (kAllZeroDigits & ~0xFFFFFFFFull) | load_at<std::uint16_t>(0) |
             static_cast<std::uint64_t>(load_at<std::uint16_t>(N - 2)) << 16;
    }
  }
  static bool all_digits(std::uint64_t word) { return field_digits::all_digits(word); }

  // Up to 18 digits (every field of the claim and the tables) a value fits in 64 bits.
  static constexpr std::size_t kDigitsIn64Bits = 18;

  static constexpr std::uint64_t digit_of(char c) { return static_cast<unsigned char>(c) & 0x0F; }
  // 10^n as a compile-time constant.
  template <std::size_t P>
  static constexpr std::uint64_t kPlaceValue = static_cast<std::uint64_t>(Decimal::pow10(P));
  // The last N digits of u; digits beyond N are dropped as the picture drops them. Every
  // amount the calculator prices is stored, so eight digits are worked out at once and
  // written as one word.
  void store_digits_of(std::uint64_t u) {
    if (u >= kPlaceValue<N>) u %= kPlaceValue<N>;
    field_digits::write_wide<N>(digits, u);
  }

  template <typename U>
  void store_digits(U u) {
    for (std::size_t i = N; i-- > 0;) {
      digits[i] = static_cast<char>('0' + static_cast<int>(u % 10));
      u /= 10;
    }
  }
};

// Two numbers below 10^4 into two five-digit fields, each a '0' and four digits: the eight digits
// are worked out at once as one number of eight digits.
inline void store_two_below_ten_thousand(Unsigned<5>& first, std::uint32_t a, Unsigned<5>& second,
                                         std::uint32_t b) {
  const std::uint64_t digits = field_digits::eight_digit_word(a * 10'000 + b);
  first.digits[0] = '0';
  std::memcpy(first.digits + 1, &digits, 4);
  second.digits[0] = '0';
  std::memcpy(second.digits + 1, reinterpret_cast<const char*>(&digits) + 4, 4);
}

// Copies the bytes of one field into another of the same width.
template <typename To, typename From>
void copy_chars(To& to, const From& from) {
  static_assert(sizeof(To) == sizeof(From), "fields of different widths");
  std::memcpy(&to, &from, sizeof(To));
}

// Forces the last character of a field of any kind to a plain digit.
template <typename Field>
void force_last_char(Field& field) {
  force_plain_digit(reinterpret_cast<char*>(&field)[sizeof(Field) - 1]);
}

// Copies a number's characters as they are, the last one forced to a plain digit, as numbers
// are copied between the screens, the claim and the older layout.
template <typename To, typename From>
void copy_digits(To& to, const From& from) {
  copy_chars(to, from);
  force_last_char(to);
}

}  // namespace quorvelin
