/*
 * Builds one table of field descriptions from the layout of the claim record, then serves lookups
 * and resets from it. Each row takes its name, offset, width and picture from the struct member
 * itself, so a change of layout carries through to every walker of the table. The table is built
 * on first use and then shared. Resets select rows by role and write characters through the row's
 * offset, so bytes without a row, the fillers, are left alone.
 */
#include "records/claim_fields.hpp"

#include <vector>

namespace quorvelin {
namespace {

template <typename Field>
ClaimField make(std::string name, std::size_t offset, FieldRole role) {
  // A field type that has a scale becomes a number row with its text conversion; one without
  // becomes a text row, whose conversion pointer stays null.
  if constexpr (requires { Field::scale; }) {
    return {std::move(name),
            offset,
            Field::width,
            FieldKind::kNumber,
            static_cast<int>(Field::scale),
            role,
            &number_text::kFieldNumberText<Field::width, Field::scale>};
  } else {
    return {std::move(name), offset, Field::width, FieldKind::kText, 0, role};
  }
}

std::vector<ClaimField> build() {
  using C = ClaimRecord;
  constexpr FieldRole in = FieldRole::kInput;
  constexpr FieldRole out = FieldRole::kOutput;
  std::vector<ClaimField> f;
// The row's name is the member's own spelling, so renaming a member also changes the name that
// find_claim_field matches.
#define QV_FIELD(member, role) \
  f.push_back(make<decltype(C::member)>(#member, offsetof(C, member), role))
  QV_FIELD(hha_reserved_id, FieldRole::kReserved);
  QV_FIELD(hha_claim_id, in);
  QV_FIELD(hha_provider_id, in);
  QV_FIELD(hha_tob, in);
  QV_FIELD(hha_pep_indicator, in);
  QV_FIELD(hha_pep_days, in);
  QV_FIELD(hha_init_pay_indicator, in);
  QV_FIELD(hha_cbsa, in);
  QV_FIELD(hha_serv_from_date, in);
  QV_FIELD(hha_serv_thru_date, in);
  QV_FIELD(hha_admit_date, in);
#undef QV_FIELD
  for (int n = 0; n < kCaseMixEntries; ++n) {
    // Offsets count from the start of the record: hha_hrg_pay_2 lies at 76 + 29 + 20 = 125.
    // Suffixes start at 1 while the index starts at 0.
    const std::size_t base = offsetof(C, hha_hrg_data) + n * sizeof(CaseMixEntry);
    const std::string suffix = std::string("_").append(std::to_string(n + 1));
#define QV_ENTRY(member, role)                                       \
  f.push_back(make<decltype(CaseMixEntry::member)>(#member + suffix, \
                                                   base + offsetof(CaseMixEntry, member), role))
    QV_ENTRY(hha_med_review_indicator, in);
    QV_ENTRY(hha_hrg_input_code, in);
    QV_ENTRY(hha_hrg_output_code, out);
    QV_ENTRY(hha_hrg_no_of_days, in);
    QV_ENTRY(hha_hrg_wgts, out);
    QV_ENTRY(hha_hrg_pay, out);
#undef QV_ENTRY
  }
  for (int n = 0; n < kRevenueLines; ++n) {
    const std::size_t base = offsetof(C, hha_revenue_data) + n * sizeof(RevenueLine);
    const std::string suffix = std::string("_").append(std::to_string(n + 1));
#define QV_LINE(member, role)                                       \
  f.push_back(make<decltype(RevenueLine::member)>(#member + suffix, \
                                                  base + offsetof(RevenueLine, member), role))
    QV_LINE(hha_revenue_code, in);
    QV_LINE(hha_revenue_qty_cov_visits, in);
    QV_LINE(hha_revenue_qty_outl_units, in);
    QV_LINE(hha_revenue_earliest_date, in);
    QV_LINE(hha_revenue_doll_rate, out);
    QV_LINE(hha_revenue_cost, out);
    QV_LINE(hha_revenue_add_on_visit_amt, out);
#undef QV_LINE
  }
  const std::size_t outputs = offsetof(C, hha_outputs);
#define QV_OUT(member)                                      \
  f.push_back(make<decltype(ClaimOutputs::member)>(#member, \
                                                   outputs + offsetof(ClaimOutputs, member), out))
  QV_OUT(hha_rtc);
  QV_OUT(hha_therapy_visits);
  QV_OUT(hha_total_visits);
  QV_OUT(hha_outlier_payment);
  QV_OUT(hha_total_payment);
#undef QV_OUT
// Defined again because these members follow the output block, and rows are pushed in record
// order.
#define QV_FIELD(member, role) \
  f.push_back(make<decltype(C::member)>(#member, offsetof(C, member), role))
  QV_FIELD(hha_add_on_payment, out);
  QV_FIELD(hha_add_on_source_code, in);
  QV_FIELD(hha_episode_timing, in);
  QV_FIELD(hha_recode_digit, in);
  // The eight one-letter codes are typed and carried as one 8-character entry.
  f.push_back(
      {"hha_severity_letters", offsetof(C, hha_severity_letters), 8, FieldKind::kText, 0, in});
  QV_FIELD(hha_agency_outlier_paid, in);
  QV_FIELD(hha_agency_payment_total, in);
#undef QV_FIELD
  return f;
}

}  // namespace

std::span<const ClaimField> claim_fields() {
  // Never changed after it is built, so spans and row pointers handed out stay valid while the
  // program runs.
  static const std::vector<ClaimField> fields = build();
  return fields;
}

const ClaimField* find_claim_field(std::string_view name) {
  // The match is exact, so a repeated field needs its suffix: hha_hrg_pay alone finds nothing.
  for (const ClaimField& field : claim_fields())
    if (field.name == name) return &field;
  return nullptr;
}

namespace {

void reset_field(const ClaimField& field, ClaimRecord& claim) {
  // Numbers are filled with the character '0', not zero bytes, so they read as digits.
  std::memset(field.data(claim), field.kind == FieldKind::kText ? ' ' : '0', field.width);
}

}  // namespace

void init_claim_record(ClaimRecord& claim) {
  for (const ClaimField& field : claim_fields()) reset_field(field, claim);
}

void clear_output_fields(ClaimRecord& claim) {
  // Reserved and input rows are passed over, so the claim as typed survives.
  for (const ClaimField& field : claim_fields())
    if (field.role == FieldRole::kOutput) reset_field(field, claim);
}

}  // namespace quorvelin
