#include "records/table_traits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tables/scoped_env.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

// Offsets and sizes of the fields an entry takes from its record, in entry order.
template <typename Entry, typename Fields>
std::vector<std::pair<std::size_t, std::size_t>> spans_of(const Fields& fields) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  static const Entry entry{};
  std::apply(
      [&](auto... member) {
        (spans.emplace_back(reinterpret_cast<const char*>(&(entry.*member)) -
                                reinterpret_cast<const char*>(&entry),
                            sizeof(entry.*member)),
         ...);
      },
      fields);
  return spans;
}

// Every field of an entry but its one-byte separators comes from the record, once, within the
// record's length; the code and the effective date are among them; the default file is found
// through the setting.
TEST(TableTraits, EachEntryTakesEveryFieldOfItsRecordOnce) {
  for_each_reference_file([](auto traits) {
    using Traits = decltype(traits);
    using Entry = typename Traits::Table::EntryType;
    auto spans = spans_of<Entry>(Traits::copied);
    for (const auto& span : spans_of<Entry>(Traits::forced)) spans.push_back(span);
    std::sort(spans.begin(), spans.end());
    std::size_t at = 0;
    for (const auto& [offset, size] : spans) {
      EXPECT_TRUE(offset == at || offset == at + 1) << Traits::file.label << " at " << offset;
      at = offset + size;
    }
    EXPECT_EQ(at, sizeof(Entry)) << Traits::file.label;
    EXPECT_LE(sizeof(Entry), Traits::file.record_length) << Traits::file.label;
    static const Entry entry{};
    const auto offset = [](const auto& field) {
      return static_cast<std::size_t>(reinterpret_cast<const char*>(&field) -
                                      reinterpret_cast<const char*>(&entry));
    };
    EXPECT_TRUE(
        std::binary_search(spans.begin(), spans.end(),
                           std::pair{offset(entry.*Traits::code), sizeof(entry.*Traits::code)}))
        << Traits::file.label;
    EXPECT_TRUE(std::binary_search(
        spans.begin(), spans.end(),
        std::pair{offset(entry.*Traits::effective_date), sizeof(entry.*Traits::effective_date)}))
        << Traits::file.label;
    testing::ScopedEnv unset(Traits::file.setting, std::nullopt);
    EXPECT_EQ(std::filesystem::path(reference_file_path(Traits::file.setting)).filename(),
              Traits::file.default_file)
        << Traits::file.label;
  });
}

}  // namespace
}  // namespace quorvelin
