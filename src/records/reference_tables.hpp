#pragma once
// Reference tables in memory and the small pricing work areas that travel with them. An entry
// has the byte layout of the first bytes of its file record; a table is hex FF until loaded.

#include <cstddef>
#include <cstring>
#include <memory>

#include "records/field_types.hpp"

namespace quorvelin {

inline constexpr std::size_t kCbsaCapacity = 6000;
inline constexpr std::size_t kHrgCapacity = 4000;
inline constexpr std::size_t kRevCapacity = 200;
inline constexpr std::size_t kMsaCapacity = 4000;

// Wage index by area (21 bytes). The driver reads these as T-CBSA, T-CBSA-EFFDATE and
// T-CBSA-WAGEIND.
struct CbsaEntry {
  Text<5> cbsax_cbsa;
  Filler<1> sep_5;
  Text<8> cbsax_eff_date;
  Filler<1> sep_14;
  Unsigned<6, 4> cbsax_wage_index;
};

// Case-mix weights (34 bytes).
struct HrgTableEntry {
  Text<5> tb_hrg_hrg;
  Filler<1> sep_5;
  Text<8> tb_hrg_effdate;
  Filler<1> sep_14;
  Unsigned<6, 4> tb_hrg_wgts;
  Filler<1> sep_21;
  Text<5> tb_hrg_hrg2;
  Filler<1> sep_27;
  Unsigned<6, 4> tb_hrg_wgts2;
};

// Revenue-code rates (93 bytes): per visit and per unit, rural or not, submitted or not.
struct RevTableEntry {
  Text<4> tb_rev_code;
  Filler<1> sep_4;
  Text<8> tb_rev_effdate;
  Filler<1> sep_13;
  Unsigned<9, 2> tb_rev_doll_rate_nrural;
  Filler<1> sep_23;
  Unsigned<9, 2> tb_rev_doll_rate_rural;
  Filler<1> sep_33;
  Unsigned<9, 2> tb_doll_rate_nrural_nosubmit;
  Filler<1> sep_43;
  Unsigned<9, 2> tb_doll_rate_rural_nosubmit;
  Filler<1> sep_53;
  Unsigned<9, 2> tb_rev_udoll_rate_nrural;
  Filler<1> sep_63;
  Unsigned<9, 2> tb_rev_udoll_rate_rural;
  Filler<1> sep_73;
  Unsigned<9, 2> tb_udoll_rate_nrural_nosubmit;
  Filler<1> sep_83;
  Unsigned<9, 2> tb_udoll_rate_rural_nosubmit;
};

// Wage index by the older areas (20 bytes). No file feeds it.
struct MsaEntry {
  Text<4> tb_msa;
  Filler<1> sep_4;
  Text<8> tb_effdate;
  Filler<1> sep_13;
  Unsigned<6, 4> tb_wageind;
};

// An entry that holds no record is hex FF throughout, its code too.
template <std::size_t N>
bool is_unloaded_code(const Text<N>& code) {
  for (char c : code.chars)
    if (static_cast<unsigned char>(c) != 0xFF) return false;
  return true;
}

template <typename Entry, std::size_t Capacity>
struct Table {
  using EntryType = Entry;
  static constexpr std::size_t capacity = Capacity;
  Entry entries[Capacity];

  // Entry n counts from 1, as the lookups and the loader number them.
  Entry& entry(std::size_t n) { return entries[n - 1]; }
  const Entry& entry(std::size_t n) const { return entries[n - 1]; }
  void fill(unsigned char byte) { std::memset(entries, byte, sizeof(entries)); }
};

using CbsaTable = Table<CbsaEntry, kCbsaCapacity>;
using HrgTable = Table<HrgTableEntry, kHrgCapacity>;
using RevTable = Table<RevTableEntry, kRevCapacity>;
using MsaTable = Table<MsaEntry, kMsaCapacity>;

// The CBSA table row chosen for the claim (24 bytes).
struct HoldCbsaRecord {
  Text<5> hold_cbsa;
  Text<8> hold_cbsa_effdate;
  Unsigned<6, 4> hold_cbsa_wageind;
  Filler<5> filler_19;

  // No row chosen yet: blank code and date, wage index zero.
  void reset() {
    hold_cbsa.blank();
    hold_cbsa_effdate.blank();
    hold_cbsa_wageind.zero();
  }
};

// The MSA table row chosen for the claim (24 bytes).
struct HoldMsaRecord {
  Text<4> hold_msa;
  Text<8> hold_msa_effdate;
  Unsigned<6, 4> hold_msa_wageind;
  Filler<6> filler_18;

  // No row chosen yet: blank code and date, wage index zero.
  void reset() {
    hold_msa.blank();
    hold_msa_effdate.blank();
    hold_msa_wageind.zero();
  }
};

// Both hold records as a claim starts from them wherever it is priced: zero bytes, as at program
// start, then no row chosen.
inline void reset_hold_records(HoldMsaRecord& hold_msa, HoldCbsaRecord& hold_cbsa) {
  std::memset(&hold_msa, 0, sizeof(hold_msa));
  hold_msa.reset();
  std::memset(&hold_cbsa, 0, sizeof(hold_cbsa));
  hold_cbsa.reset();
}

// Version texts of the driver and the calculator (22 bytes used).
struct VersionArea {
  Filler<8> filler_0;
  Text<7> driver_version;
  Text<7> calculator_version;
};

// Per-unit rates of the six revenue lines, read by the outlier computation.
struct RevDollRateUnits {
  Unsigned<9, 2> wk_rev_doll_rate_units[6];
};

// The reference tables of a run, as loaded from the three files.
struct ReferenceTables {
  CbsaTable cbsa;
  HrgTable hrg;
  RevTable rev;
  MsaTable msa;  // never loaded: zero bytes for the whole run
};

// A zero-filled set of tables (they are too large for a stack).
inline std::unique_ptr<ReferenceTables> make_reference_tables() {
  return std::make_unique<ReferenceTables>();
}

static_assert(sizeof(CbsaEntry) == 21);
static_assert(sizeof(HrgTableEntry) == 34);
static_assert(sizeof(RevTableEntry) == 93);
static_assert(sizeof(MsaEntry) == 20);
static_assert(sizeof(CbsaTable) == 126000);
static_assert(sizeof(HrgTable) == 136000);
static_assert(sizeof(RevTable) == 18600);
static_assert(sizeof(MsaTable) == 80000);
static_assert(sizeof(HoldCbsaRecord) == 24);
static_assert(sizeof(HoldMsaRecord) == 24);
static_assert(sizeof(VersionArea) == 22);
static_assert(sizeof(RevDollRateUnits) == 54);
static_assert(offsetof(RevTableEntry, tb_udoll_rate_rural_nosubmit) == 84);
static_assert(offsetof(HoldCbsaRecord, hold_cbsa_wageind) == 13);
static_assert(offsetof(HoldMsaRecord, hold_msa_wageind) == 12);

}  // namespace quorvelin
