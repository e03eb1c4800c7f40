// Field editing without a terminal, and how stored characters are shown.

#include "screens/field_editor.hpp"

#include <gtest/gtest.h>

#include "screens/field_display.hpp"

namespace quorvelin {
namespace {

// The offset is not set here, so a panel with more than one field must place the later ones
// itself.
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

// Drives begin_edit, type_text and finish_edit with no form around them. Finishing a number fills
// it with zeros on the left, while text and dates get blanks on the right. For "a7b" at width 3
// only the 7 is kept, and it becomes "007".
TEST(FieldEditor, TypedTextIsStoredAsLeavingTheFieldStoresIt) {
  struct Case {
    PanelField f;
    const char* typed;
    const char* stored;
  };
  // The last literal is split after \x01 because a c directly behind it would be read as one more
  // hex digit of the escape.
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
    // The field starts as NUL characters, which count as empty: with nothing typed, a number of
    // width 3 finishes as three blanks.
    FieldEdit e = begin_edit(c.f, std::string(c.f.width, '\0'));
    type_text(e, c.typed);
    EXPECT_EQ(finish_edit(e), c.stored) << c.typed;
  }
}

// Keys pressed after entering a field that holds `stored`: characters are typed, and in
// braces {H}ome, {E}nd, {L}eft, {R}ight, {B}ackspace, {D}elete, Ctrl+{U}, {I}nsert.
std::string edited(const PanelField& f, std::string_view stored, std::string_view keys) {
  PanelDef panel;
  panel.fields = {f};
  FormState form = make_form(panel, stored);
  // In "{H}1" the brace is at 0, the letter at 1 and the closing brace at 2, so the loop's own
  // step lands on the 1. A brace therefore cannot be typed as a character.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      // The result is ignored, so a refused key changes nothing and the keys after it still run.
      type_char(*form.current_field(), keys[i], form.insert);
      continue;
    }
    const char k = keys[++i];
    ++i;  // the closing brace
    const EditOp op = k == 'H'   ? EditOp::kHome
                      : k == 'E' ? EditOp::kEnd
                      : k == 'L' ? EditOp::kLeft
                      : k == 'R' ? EditOp::kRight
                      : k == 'B' ? EditOp::kBackspace
                      : k == 'D' ? EditOp::kDelete
                      : k == 'U' ? EditOp::kClearField
                                 : EditOp::kToggleInsert;
    apply(form, op);
  }
  // The field is finished without being left, so padding shows in the result: "045" less its last
  // character is "04", stored as "004".
  return finish_edit(*form.current_field());
}

// A moving key drops the selection and keeps the value: in "008", Home then 1 overwrites the first
// zero and gives "108". Trailing blanks are not part of the edited text, so End in "ABC  " stands
// after the C and D makes "ABCD ".
TEST(FieldEditor, EnteringAFieldSelectsItsValueForReplacement) {
  const PanelField number = field(PanelFieldKind::kNumber, 3);
  const PanelField date = field(PanelFieldKind::kDate, 8);
  const PanelField text = field(PanelFieldKind::kText, 5);
  struct Case {
    // A reference, so the three fields above must live as long as the cases.
    const PanelField& f;
    const char* stored;
    const char* keys;
    const char* result;
  };
  const Case cases[] = {
      {number, "008", "1", "001"},  // used to give 018: typed in front of the old value
      {number, "008", "{H}1", "108"},
      {number, "008", "{I}{H}1", "008"},  // inserting into a full field: refused
      {number, "   ", "12", "012"},
      {number, "045", "x7", "007"},  // a refused letter leaves the selection
      {number, "045", "{L}9", "049"},
      {number, "045", "{U}7", "007"},
      {number, "045", "{B}", "004"},
      {date, "20170101", "20180202", "20180202"},  // a full date typed over
      {date, "20170101", "{E}{B}9", "20170109"},
      {date, "20170101", "{H}{D}", "0170101 "},
      {date, "20170101", "{R}", "20170101"},
      {text, "ABC  ", "{I}{H}X", "XABC "},
      {text, "ABC  ", "{E}D", "ABCD "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edited(c.f, c.stored, c.keys), c.result) << c.stored << " " << c.keys;
}

TEST(FieldEditor, MovingBetweenFieldsStoresTheOneLeft) {
  PanelField a = field(PanelFieldKind::kText, 5);
  PanelField b = field(PanelFieldKind::kNumber, 3);
  PanelDef panel;
  panel.fields = {a, b};
  // The panel holds copies of a and b, so the offset is set on its copy. The number takes
  // characters 5 to 7, right behind the five of the text, which fills the eight of values.
  panel.fields[1].offset = 5;
  std::string values(8, '\0');
  FormState form = make_form(panel, values);
  ASSERT_EQ(form.fields.size(), 2u);
  EXPECT_FALSE(form.insert);  // overwrite until Insert is pressed
  for (char c : std::string("12345")) type_char(*form.current_field(), c, form.insert);
  EXPECT_FALSE(type_char(*form.current_field(), '6', form.insert));  // full
  apply(form, EditOp::kNextField);
  EXPECT_EQ(form.current, 1u);
  type_char(*form.current_field(), '9', form.insert);
  apply(form, EditOp::kNextField);  // leaving the number, then round to the first field
  EXPECT_EQ(form.current, 0u);
  EXPECT_TRUE(form.fields[0].selected);
  apply(form, EditOp::kPreviousField);
  EXPECT_EQ(form.current, 1u);
  // Leaving the field has already padded the typed 9 in the form's own text, before anything is
  // stored.
  EXPECT_EQ(form.fields[1].text, "009");
  store_form(form, values);
  EXPECT_EQ(values, "12345009");
}

TEST(FieldDisplay, AmountsShowTheirPointWithoutLeadingZeros) {
  struct Case {
    PanelField f;
    // A std::string rather than a pointer, since some cases hold NUL characters that would end a C
    // string early.
    std::string stored;
    const char* shown;
  };
  // An amount is shown one column wider than it is stored, for the point, and set to the right.
  // "001234567" at scale 2 becomes 12345.67, eight characters behind two blanks. At least one
  // digit stays before the point, so "008232" at scale 4 shows 0.8232.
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
