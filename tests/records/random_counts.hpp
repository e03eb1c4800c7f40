#pragma once
// Count and day characters as claims carry them, for tests that compare a fast reading of
// several counts with reading each one.

#include <cstddef>
#include <random>

namespace quorvelin::testing {

// Digits mostly, now and then a blank, a letter, a sign character or a byte that is no
// character.
inline char count_char(std::mt19937_64& random) {
  const char others[] = {' ', 'A', '{', '}', '-', '\0', '\xFF', '9' + 1, '0' - 1, 'p'};
  if (random() % 12 != 0) return static_cast<char>('0' + random() % 10);
  return others[random() % sizeof(others)];
}

// Mostly zeros, as most lines carry no outlier units and many no visits.
inline void fill_count(char* chars, std::size_t width, std::mt19937_64& random) {
  const bool zeros = random() % 3 == 0;
  for (std::size_t i = 0; i < width; ++i) chars[i] = zeros ? '0' : count_char(random);
  if (random() % 40 == 0) chars[random() % width] = count_char(random);
}

}  // namespace quorvelin::testing
