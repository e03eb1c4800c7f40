#pragma once
// What every layer knows of a reference table, said once per table: how its file is named and
// reported, where its default file is, its record, its code and effective date, and the fields
// an entry takes from its record. The loader, the settings, the service's listing, the lookup
// index and the literal scan all read these; a new table is its traits and its lookup.

#include <cstddef>
#include <tuple>

#include "records/reference_tables.hpp"

namespace quorvelin {

// How a table's file is named and reported, where its default file is, and its record.
struct ReferenceFileNames {
  const char* label;         // "CBSA File", as messages and the error block name it
  const char* setting;       // the external name
  const char* default_file;  // in the data folder
  const char* code_field;    // the key of its entries
  std::size_t record_length;
};

template <typename Entry>
struct TableTraits;

template <>
struct TableTraits<CbsaEntry> {
  using Table = CbsaTable;
  static constexpr ReferenceFileNames file{"CBSA File", "CBSAXFILE", "CBSAX.txt", "CBSAX-CBSA", 80};
  static constexpr auto code = &CbsaEntry::cbsax_cbsa;
  static constexpr auto effective_date = &CbsaEntry::cbsax_eff_date;
  // The entry's shape: fields copied as read, then numbers copied with their last digit forced.
  // The wage index is stored as read.
  static constexpr auto copied =
      std::tuple{&CbsaEntry::cbsax_cbsa, &CbsaEntry::cbsax_eff_date, &CbsaEntry::cbsax_wage_index};
  static constexpr auto forced = std::tuple{};
};

template <>
struct TableTraits<HrgTableEntry> {
  using E = HrgTableEntry;
  using Table = HrgTable;
  static constexpr ReferenceFileNames file{"HRG File", "HRGFILE", "HRG.txt", "TB-HRG-HRG", 80};
  static constexpr auto code = &E::tb_hrg_hrg;
  static constexpr auto effective_date = &E::tb_hrg_effdate;
  static constexpr auto copied = std::tuple{&E::tb_hrg_hrg, &E::tb_hrg_effdate, &E::tb_hrg_hrg2};
  static constexpr auto forced = std::tuple{&E::tb_hrg_wgts, &E::tb_hrg_wgts2};
};

template <>
struct TableTraits<RevTableEntry> {
  using E = RevTableEntry;
  using Table = RevTable;
  static constexpr ReferenceFileNames file{"REV File", "REVFILE", "REV.txt", "TB-REV-CODE", 93};
  static constexpr auto code = &E::tb_rev_code;
  static constexpr auto effective_date = &E::tb_rev_effdate;
  static constexpr auto copied = std::tuple{&E::tb_rev_code, &E::tb_rev_effdate};
  static constexpr auto forced =
      std::tuple{&E::tb_rev_doll_rate_nrural,       &E::tb_rev_doll_rate_rural,
                 &E::tb_doll_rate_nrural_nosubmit,  &E::tb_doll_rate_rural_nosubmit,
                 &E::tb_rev_udoll_rate_nrural,      &E::tb_rev_udoll_rate_rural,
                 &E::tb_udoll_rate_nrural_nosubmit, &E::tb_udoll_rate_rural_nosubmit};
};

// The older areas' table, which no file fills: only its lookup reads it.
template <>
struct TableTraits<MsaEntry> {
  using Table = MsaTable;
  static constexpr auto code = &MsaEntry::tb_msa;
  static constexpr auto effective_date = &MsaEntry::tb_effdate;
};

// Hands `visit` the traits of each table read from a file, in load order.
template <typename Visit>
void for_each_reference_file(Visit visit) {
  visit(TableTraits<CbsaEntry>{});
  visit(TableTraits<HrgTableEntry>{});
  visit(TableTraits<RevTableEntry>{});
}

}  // namespace quorvelin
