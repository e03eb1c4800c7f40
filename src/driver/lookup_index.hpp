#pragma once
// The first entry of each code of the reference tables, found without a scan from entry 1. A
// lookup still walks the run of its code from that entry in table order, so it selects the same
// row as the literal scan. Built once after the tables are loaded; it describes those tables as
// they were then, so a reload needs a new index.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "records/field_types.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Codes of N characters hashed with open addressing, the slots at most three quarters full.
// Unloaded (hex FF) entries are left out: they never match.
template <std::size_t N>
class CodeIndex {
  static_assert(N >= 1 && N <= 8);

 public:
  CodeIndex() = default;

  template <typename Table, typename CodeOf>
  static CodeIndex of_table(const Table& table, CodeOf code_of) {
    CodeIndex index;
    index.reserve(Table::capacity);
    // In table order, so the entry kept for a code is its first.
    for (std::size_t n = 1; n <= Table::capacity; ++n) {
      const Text<N>& code = code_of(table.entry(n));
      bool unloaded = true;
      for (char c : code.chars) unloaded = unloaded && static_cast<unsigned char>(c) == 0xFF;
      if (!unloaded) index.add_if_new(key_of(code), n);
    }
    return index;
  }

  // Entry number (from 1) of the first row of `code`, 0 when the table holds none.
  std::size_t first_entry(const Text<N>& code) const {
    if (slots_.empty()) return 0;
    const std::uint64_t key = key_of(code);
    for (std::size_t s = home(key);; s = (s + 1) & mask_) {
      const Slot& slot = slots_[s];
      if (slot.entry == 0) return 0;
      if (slot.key == key) return slot.entry;
    }
  }

  std::size_t codes() const { return codes_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t entry = 0;  // 0: empty
  };

  // The N characters as one number: equal keys are equal codes.
  // Every line of every claim looks up its code, so the characters are read as one word and
  // put in reading order (the first character the most significant byte of the N).
  static std::uint64_t key_of(const Text<N>& code) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t word = 0;
      std::memcpy(&word, code.chars, N);
      return __builtin_bswap64(word) >> (64 - 8 * N);
    } else {
      std::uint64_t key = 0;
      for (char c : code.chars) key = key << 8 | static_cast<unsigned char>(c);
      return key;
    }
  }
  std::size_t home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void reserve(std::size_t count) {
    std::size_t size = 8;
    int bits = 3;
    while (size * 3 < count * 4) {
      size *= 2;
      ++bits;
    }
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - bits;
    codes_ = 0;
  }
  void add_if_new(std::uint64_t key, std::size_t entry) {
    for (std::size_t s = home(key);; s = (s + 1) & mask_) {
      Slot& slot = slots_[s];
      if (slot.entry == 0) {
        slot = {key, static_cast<std::uint32_t>(entry)};
        ++codes_;
        return;
      }
      if (slot.key == key) return;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t codes_ = 0;
};

struct LookupIndex {
  CodeIndex<5> cbsa;
  CodeIndex<4> msa;
  CodeIndex<5> hrg;
  CodeIndex<4> rev;
};

LookupIndex build_lookup_index(const CbsaTable& cbsa, const MsaTable& msa, const HrgTable& hrg,
                               const RevTable& rev);

}  // namespace quorvelin
