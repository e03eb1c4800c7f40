#pragma once
// Where the commas, double quotes and line ends of CSV text are, found 64 bytes at a time as one
// bit a byte: a value's or a row's end is then one look at a word, not one at each of its bytes.
// Only the marks are found here; what they mean (a value's end, a quoted value, a row's end) is
// the row rule's.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/field_types.hpp"

namespace quorvelin::csv_marks {

inline constexpr std::size_t kSpan = 64;

// Each byte of the word that is `c` flagged in its high bit, exactly (no borrow reaches the
// next byte: the low seven bits are added apart from the high one).
inline std::uint64_t bytes_equal(std::uint64_t word, unsigned char c) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t x = word ^ (0x0101010101010101ull * c);
  return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

// The bytes of the 64 at p that are one of Marks as bits, byte i as bit i: a word at a time,
// the eight high-bit flags of a word gathered into a byte by one multiplication (every flag
// lands on its own bit, so nothing carries).
template <char... Marks>
inline std::uint64_t mark_bits_by_words(const char* p) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kSpan; i += 8) {
    const auto word = field_digits::load_in_reading_order<std::uint64_t>(p + i);
    const std::uint64_t flags = (bytes_equal(word, static_cast<unsigned char>(Marks)) | ...);
    bits |= (((flags >> 7) * 0x0102040810204080ull) >> 56) << i;
  }
  return bits;
}

#if defined(__SSE2__)
// The same sixteen bytes at a time.
template <char... Marks>
inline std::uint64_t mark_bits_by_vectors(const char* p) {
  std::uint64_t bits = 0;
#pragma GCC unroll 4
  for (std::size_t i = 0; i < kSpan; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hits = (_mm_cmpeq_epi8(bytes, _mm_set1_epi8(Marks)) | ...);
    bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits))) << i;
  }
  return bits;
}
#endif

template <char... Marks>
inline std::uint64_t mark_bits(const char* p) {
#if defined(__SSE2__)
  return mark_bits_by_vectors<Marks...>(p);
#else
  return mark_bits_by_words<Marks...>(p);
#endif
}

// The marks of the bytes [at, end), at most the first 64 of them.
template <char... Marks>
inline std::uint64_t mark_bits(const char* at, const char* end) {
  const auto left = static_cast<std::size_t>(end - at);
  if (left >= kSpan) return mark_bits<Marks...>(at);
  // The last bytes, copied into a span of their own; what lies past the end marks nothing.
  char tail[kSpan] = {};
  std::memcpy(tail, at, left);
  return mark_bits<Marks...>(tail);
}

inline std::uint64_t comma_quote_bits(const char* at, const char* end) {
  return mark_bits<',', '"'>(at, end);
}

// The commas and quotes of [begin, end) in order, for a reader that only moves forward.
class CommasAndQuotes {
 public:
  CommasAndQuotes(const char* begin, const char* end) : end_(end) { load(begin); }

  // The first comma or quote at or after p (p at least where the last one was asked for, at
  // most end), or end.
  const char* next(const char* p) {
    if (static_cast<std::size_t>(p - base_) >= kSpan) load(p);
    std::uint64_t left = bits_ & (~std::uint64_t{0} << (p - base_));
    while (left == 0) {
      if (static_cast<std::size_t>(end_ - base_) <= kSpan) return end_;
      load(base_ + kSpan);
      left = bits_;
    }
    return base_ + std::countr_zero(left);
  }

 private:
  void load(const char* at) {
    base_ = at;
    bits_ = comma_quote_bits(at, end_);
  }

  const char* end_;
  const char* base_ = nullptr;
  std::uint64_t bits_ = 0;
};

}  // namespace quorvelin::csv_marks
