#pragma once
// The four screens of the interactive program and the details view of a payment. Each keeps
// its conversation block for the whole run (a screen's field values survive from one call to
// the next); the manager owns that storage and hands it in.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/pricing_result.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"
#include "records/table_source.hpp"
#include "screens/panel_blocks.hpp"
#include "screens/panel_runtime.hpp"

namespace quorvelin {

// WK-SCREEN-ACTION: "CLAIM", "PMT" or "EXIT", blank-padded.
using ActionWord = Text<10>;

using WelcomeBlock = ConversationBlock<2150, 9>;
using ClaimBlock = ConversationBlock<1025, 62>;
using PaymentBlock = ConversationBlock<1874, 101>;
using HelpBlock = ConversationBlock<5020, 3>;
using DetailsBlock = ConversationBlock<1368, 18>;

struct ScreenStorage {
  WelcomeBlock welcome{};
  ClaimBlock claim{};
  PaymentBlock payment{};
  HelpBlock help{};
  DetailsBlock details{};
};

struct Screens {
  PanelRuntime& runtime;
  ScreenStorage storage{};
  // Folder where Alt+P on the payment screen writes its text file; empty: the working folder.
  std::string save_folder{};
};

// Lines shown on the claim screen's message lines; empty lines clear them.
using ClaimNotice = std::array<std::string, 3>;

// What the payment screen shows beyond the claim record: the one result of its pricing (its
// status, its whole message, its trace, the problems of its typed fields), and the lines
// naming a table that failed to load.
struct PaymentView {
  const PricingResult* result = nullptr;
  std::vector<std::string> table_notice;
  // The files the claim was priced with, in table order, and the program's version.
  std::vector<TableSource> sources;
  std::string version;

  // Every problem of the typed fields, listed under the return code and in the details.
  std::span<const FieldProblem> problems() const {
    if (result == nullptr || result->problems == nullptr) return {};
    return result->problems->items();
  }
};

void WELCOME(Screens& screens, ActionWord& action);
// `cursor_field`: the claim field (data name) to put the cursor on when the screen opens;
// empty: where it was.
void CLAIM(Screens& screens, ActionWord& action, ClaimRecord& claim, const ClaimNotice& notice,
           std::string_view cursor_field = {});
void PMT(Screens& screens, ActionWord& action, const ClaimRecord& claim,
         const HoldCbsaRecord& hold_cbsa, const Text<80>& return_message,
         const PaymentView& view = {});
void HELP(Screens& screens);
// The details view over the payment screen, PgDn and PgUp between its pages; Esc or Enter returns.
// The key that ended it: Esc, or Alt+P, Alt+X or window closed, which the payment screen then acts
// on.
int show_payment_details(Screens& screens, const ClaimRecord& claim, const PaymentView& view);

// The lines of the details view, of 76 characters (longer lines are wrapped): the version and
// one line a file, its digest shortened to 16 hex digits, then the pricing.
std::vector<std::string> payment_detail_lines(const ClaimRecord& claim, const PaymentView& view);
// The lines as the view's pages of 18, PgDn and PgUp between them; with more than one page the
// last line of each says which page it is.
std::vector<std::vector<std::string>> payment_detail_pages(const std::vector<std::string>& lines);
// The same details whole, for the saved file: each file's path and full SHA-256, and every line
// however many.
std::vector<std::string> payment_detail_file_lines(const ClaimRecord& claim,
                                                   const PaymentView& view);

// Checks that the panel file has the panels of the screens with their areas, and every field
// a screen reads or fills at the offset and width the screen uses it.
PanelFileFault check_screen_panels(const PanelFile& file);

}  // namespace quorvelin
