// Field editing without a terminal, and how stored characters are shown.

#include "screens/field_editor.hpp"

#include <gtest/gtest.h>

#include "screens/field_display.hpp"

namespace quorvelin {
namespace {

PanelField field(PanelFieldKind kind, std::size_t width, int scale = 0, bool upper = false) {
  PanelField f;
  f.name = "f";
  f.kind = kind;
  f.width = width;
  f.scale = scale;
  f.upper = upper;
  f.input = true;
  return f;
}

TEST(FieldEditor, TypedTextIsStoredAsLeavingTheFieldStoresIt) {
  struct Case {
    PanelField f;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {field(PanelFieldKind::kNumber, 2), "45", "45"},
      {field(PanelFieldKind::kNumber, 3), "45", "045"},
      {field(PanelFieldKind::kNumber, 3), "123", "123"},
      {field(PanelFieldKind::kNumber, 3), "1234", "123"},  // no room for the fourth
      {field(PanelFieldKind::kNumber, 3), "", "   "},      // empty stays empty
      {field(PanelFieldKind::kNumber, 3), "a7b", "007"},   // letters refused
      {field(PanelFieldKind::kNumber, 3), "0", "000"},
      {field(PanelFieldKind::kDate, 8), "2017", "2017    "},  // dates as typed
      {field(PanelFieldKind::kText, 5), "1afks", "1afks"},
      {field(PanelFieldKind::kText, 5, 0, true), "1afks", "1AFKS"},
      {field(PanelFieldKind::kText, 5),
       "ab\x01"
       "c",
       "abc  "},
  };
  for (const Case& c : cases) {
    FieldEdit e = begin_edit(c.f, std::string(c.f.width, '\0'));
    type_text(e, c.typed);
    EXPECT_EQ(finish_edit(e), c.stored) << c.typed;
  }
}

TEST(FieldEditor, NumberIsEditedWithoutItsLeadingZeros) {
  PanelField f = field(PanelFieldKind::kNumber, 3);
  EXPECT_EQ(begin_edit(f, "045").text, "45 ");
  EXPECT_EQ(begin_edit(f, "000").text, "0  ");
  EXPECT_EQ(begin_edit(f, std::string("\0\0\0", 3)).text, "   ");
  EXPECT_EQ(begin_edit(f, " 4 ").text, "4  ");
}

TEST(FieldEditor, CursorInsertOverwriteBackspaceAndDelete) {
  PanelField a = field(PanelFieldKind::kText, 5);
  PanelField b = field(PanelFieldKind::kNumber, 3);
  PanelDef panel;
  panel.fields = {a, b};
  panel.fields[1].offset = 5;
  std::string values(8, '\0');
  FormState form = make_form(panel, values);
  ASSERT_EQ(form.fields.size(), 2u);
  FieldEdit& e = *form.current_field();
  for (char c : std::string("abd")) type_char(e, c, form.insert);
  apply(form, EditOp::kLeft);
  type_char(e, 'c', form.insert);  // inserted before 'd'
  EXPECT_EQ(e.text, "abcd ");
  apply(form, EditOp::kToggleInsert);
  apply(form, EditOp::kHome);
  type_char(e, 'X', form.insert);  // overwrites 'a'
  EXPECT_EQ(e.text, "Xbcd ");
  apply(form, EditOp::kEnd);
  EXPECT_EQ(e.cursor, 4u);
  apply(form, EditOp::kBackspace);
  EXPECT_EQ(e.text, "Xbc  ");
  apply(form, EditOp::kHome);
  apply(form, EditOp::kDelete);
  EXPECT_EQ(e.text, "bc   ");
  for (char c : std::string("12345")) type_char(e, c, form.insert);  // still overwriting
  EXPECT_EQ(e.text, "12345");
  EXPECT_FALSE(type_char(e, '6', true));  // full: nothing is pushed off the end

  apply(form, EditOp::kNextField);
  EXPECT_EQ(form.current, 1u);
  type_char(*form.current_field(), '9', true);
  apply(form, EditOp::kNextField);  // leaving the number, then round to the first field
  EXPECT_EQ(form.current, 0u);
  apply(form, EditOp::kPreviousField);
  EXPECT_EQ(form.current, 1u);
  store_form(form, values);
  EXPECT_EQ(values, "12345009");
}

TEST(FieldDisplay, AmountsShowTheirPointWithoutLeadingZeros) {
  struct Case {
    PanelField f;
    std::string stored;
    const char* shown;
  };
  const Case cases[] = {
      {field(PanelFieldKind::kAmount, 9, 2), "001234567", "  12345.67"},
      {field(PanelFieldKind::kAmount, 9, 2), "000000000", "      0.00"},
      {field(PanelFieldKind::kAmount, 6, 2), "234567", "2345.67"},
      {field(PanelFieldKind::kAmount, 6, 4), "008232", " 0.8232"},
      {field(PanelFieldKind::kAmount, 6, 4), "012345", " 1.2345"},
      {field(PanelFieldKind::kAmount, 6, 4), std::string(6, '\0'), "       "},  // not filled
      {field(PanelFieldKind::kAmount, 6, 4), "0.823;", " 0.823;"},  // not digits: as stored
      {field(PanelFieldKind::kNumber, 2), "45", "45"},
      {field(PanelFieldKind::kText, 4), std::string("ab\0\x7f", 4), "ab  "},
  };
  for (const Case& c : cases) EXPECT_EQ(display_text(c.f, c.stored), c.shown) << c.stored;
}

}  // namespace
}  // namespace quorvelin
