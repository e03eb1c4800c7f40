/*
 * Explains in plain lines how a claim was priced, for the DETAILS window and for a saved file.
 * pricing_lines chooses the account from the result's status, trace and path, and wrap_lines fits
 * it to the width of the window. Both outputs share that part and differ in the lines about the
 * table files put ahead of it: short on the screen, whole in the file. show_payment_details cuts
 * the lines into pages, runs one conversation per page on the shared details block and returns the
 * key that ended the view, so that its caller can act on it.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "screens/conversation.hpp"
#include "screens/panel_values.hpp"
#include "screens/screens.hpp"
#include "screens/text_wrap.hpp"

namespace quorvelin {
namespace {

constexpr const char* kLineNames[kRevenueLines] = {"PT ", "OT ", "SLP", "SN ", "MSS", "HHA"};

std::string money(const Decimal& d) {
  return d.to_string(2);
}

// Right-aligns `text` in `width` columns.
std::string col(const std::string& text, std::size_t width) {
  // Text wider than the column comes back whole: the row loses its alignment but no digit of the
  // amount.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void entry_lines(const PricingTrace& t, std::vector<std::string>& out) {
  out.push_back("Entry   Weighted      Labor  Non-labor     Supply  Proportion      Payment");
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    const EntryTrace& e = t.entries[i];
    // Skipped entries keep their number: if only entries 1 and 3 were priced, the rows are
    // numbered 1 and 3.
    if (!e.priced) continue;
    out.push_back("  " + std::to_string(i + 1) + "  " + col(money(e.weighted_amount), 10) + " " +
                  col(money(e.labor_amount), 10) + " " + col(money(e.nonlabor_amount), 10) + " " +
                  col(money(e.supply_amount), 10) + "  " + col(e.proportion.to_string(6), 10) +
                  " " + col(money(e.payment), 12));
  }
}

void lupa_lines(const PricingTrace& t, std::vector<std::string>& out) {
  out.push_back("Line  Visits x rate  Wage-adjusted cost");
  for (int n = 0; n < kRevenueLines; ++n)
    out.push_back(std::string(kLineNames[n]) + "   " + col(money(t.lupa.visit_amount[n]), 13) +
                  "  " + col(money(t.lupa.line_cost[n]), 18));
  // Line numbers count from 1 here, so 0 stands for no add-on.
  if (t.lupa.add_on_line > 0)
    out.push_back("First-episode add-on on line " + std::to_string(t.lupa.add_on_line) + ": " +
                  money(t.lupa.add_on_unadjusted) + ", wage-adjusted " +
                  money(t.lupa.add_on_adjusted));
  else
    out.push_back("No first-episode add-on.");
}

void outlier_lines(const PricingTrace& t, std::vector<std::string>& out) {
  const OutlierTrace& o = t.outlier;
  // The caller tests the same flag before it adds a blank line, so the two must stay in step.
  if (!o.computed) return;
  out.push_back("Outlier threshold " + money(o.threshold));
  out.push_back("  = episode payment " + money(o.episode_pay_total) + " + wage-adjusted loss " +
                money(o.adjusted_loss) + " (of " + money(o.loss_amount) + ")");
  std::string costs = "Imputed costs:";
  for (int n = 0; n < kRevenueLines; ++n) {
    // Starts a second row after three lines, as six names with amounts may not fit in one; the
    // blanks put it under the first amount of the row above.
    if (n == 3) {
      out.push_back(costs);
      costs = "              ";
    }
    // The padding of kLineNames is for tables; in running text it would leave a double space.
    std::string name = kLineNames[n];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    costs += " " + name + " " + money(o.imputed_cost[n]);
  }
  out.push_back(costs + "   total " + money(o.imputed_cost_total));
  std::string last =
      "Excess over threshold " + money(o.excess) + ", outlier " + money(o.outlier_amount);
  if (o.limit_applied)
    last += " (agency limit applied" + std::string(o.withdrawn ? ", withdrawn)" : ")");
  out.push_back(last);
}

struct DetailsCall {
  Screens& screens;
  // Enter and Esc have no handler in the key table, so this starting value is what the caller gets
  // for them.
  int ended_by = key::kEsc;
};

template <int Code>
void ended_by(DetailsCall& c) {
  // With the code as a template argument, each key has a plain function of its own that fits the
  // table, with no code to pass along.
  c.ended_by = Code;
}

// Alt+P and Alt+X end the view and act on the payment screen beneath, which saves or ends.
constexpr KeyBinding<DetailsCall> kDetailsKeys[] = {
    {key::kEnter, nullptr, true},
    {key::kEsc, nullptr, true},
    {key::kWindowClosed, ended_by<key::kWindowClosed>, true},
    {key::kAltH, [](DetailsCall& c) { HELP(c.screens); }, false},
    {key::kAltP, ended_by<key::kAltP>, true},
    {key::kAltX, ended_by<key::kAltX>, true},
    {key::kPageDown, ended_by<key::kPageDown>, true},
    {key::kPageUp, ended_by<key::kPageUp>, true},
};

// The file's name, its end kept when the path is longer than `room`.
std::string file_name(const std::string& path, std::size_t room) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // With room for 20, a name of 30 characters becomes "..." and its last 17. With room for 3 or
  // less there is no space for both, and the name stays whole.
  if (name.size() > room && room > 3) name = "..." + name.substr(name.size() - (room - 3));
  return name;
}

// One line a file: label, file name, size, entries and the start of its digest.
void source_lines(const PaymentView& view, std::vector<std::string>& out) {
  out.push_back("Quorvelin " + view.version +
                (view.sources.empty() ? "." : "; files (bytes, entries, SHA-256 start):"));
  for (const TableSource& s : view.sources) {
    // A file that could not be opened has no size or digest to give.
    const std::string rest = s.sha256.empty() ? ": not read"
                                              : ", " + std::to_string(s.bytes) + " B, " +
                                                    std::to_string(s.entries) + " entries, " +
                                                    s.sha256.substr(0, 16);
    const std::string lead = s.label + " ";
    const std::size_t used = lead.size() + rest.size();
    // The name gets the columns that label and figures leave: 10 and 41 of 76 leave 25. The test
    // comes first because an unsigned subtraction below zero would give a huge room.
    out.push_back(lead + file_name(s.path, kDetailWidth > used ? kDetailWidth - used : 0) + rest);
  }
  out.push_back("");
}

// The saved file's account of the files: each whole path and full digest on lines of their own.
void full_source_lines(const PaymentView& view, std::vector<std::string>& out) {
  out.push_back("Quorvelin " + view.version + (view.sources.empty() ? "." : ", priced with:"));
  for (const TableSource& s : view.sources) {
    out.push_back(s.label + ": " + s.path);
    // An empty digest marks a file that was not read, so its size and entry count are left out
    // too.
    if (s.sha256.empty()) {
      out.push_back("  not read");
      continue;
    }
    out.push_back("  " + std::to_string(s.bytes) + " bytes, " + std::to_string(s.entries) +
                  " entries");
    out.push_back("  SHA-256 " + s.sha256);
  }
  out.push_back("");
}

std::vector<std::string> pricing_lines(const ClaimRecord& claim, const PaymentView& view) {
  std::vector<std::string> out;
  // May stay null, either without a result or with a result that has no trace; the branches below
  // test it before they use it.
  const PricingTrace* t = view.result != nullptr ? view.result->trace : nullptr;
  // Tested first, so a claim that no calculator took is not reported as stopped or as priced by an
  // earlier one.
  if (view.result != nullptr && view.result->status == PricingStatus::kNotPriced) {
    out.push_back("No calculator priced this claim (through date " +
                  claim.hha_serv_thru_date.str() + "), so there is nothing to show.");
    out.push_back("");
    out.emplace_back(view.result->message);
  } else if (!t && view.result != nullptr && !view.result->calculator.empty()) {
    out.push_back("Priced by " + std::string(view.result->calculator) +
                  ", a calculator of an earlier period, whose steps are not shown (return code " +
                  std::string(claim.rtc().view()) + ").");
  } else if (!t || t->path == PricingPath::kNone) {
    // Also reached when there is no result at all, as the two branches above need one.
    out.push_back("The claim was stopped before a payment was computed (return code " +
                  std::string(claim.rtc().view()) + ").");
  } else {
    const char* path = t->path == PricingPath::kInitialPercentage ? "initial percentage payment"
                       : t->path == PricingPath::kLowUtilisation  ? "low-utilisation (LUPA) payment"
                                                                  : "case-mix episode payment";
    out.push_back(std::string("Priced as ") + path + ".");
    out.push_back("Wage index " + t->wage_index.to_string(4) + ", episode rate " +
                  money(t->episode_rate) + ".");
    out.push_back("Labor share " + t->labor_share.to_string(5) +
                  " of an amount is wage-adjusted, non-labor " + t->nonlabor_share.to_string(5) +
                  " is not.");
    out.push_back("");
    // Only the low-utilisation path has a table by revenue line; the other two paths share the
    // entry table, with the outlier steps below it if they were computed.
    if (t->path == PricingPath::kLowUtilisation) {
      lupa_lines(*t, out);
    } else {
      entry_lines(*t, out);
      if (t->outlier.computed) out.push_back("");
      outlier_lines(*t, out);
    }
  }
  // Comes after whichever account was given above, so field problems are listed for unpriced
  // claims too.
  if (!view.problems().empty()) {
    out.push_back("");
    out.push_back("Problems in the typed fields (they change no price or return code):");
    for (const FieldProblem& p : view.problems()) out.push_back("- " + std::string(p.message()));
  }
  return out;
}

// A line too long for the view goes on over the next lines, indented; the columns of the
// tables fit and keep their spacing.
void wrap_lines(const std::vector<std::string>& out, std::vector<std::string>& shown) {
  for (const std::string& line : out) {
    // Short lines are copied untouched, which keeps the runs of blanks that align the tables.
    if (line.size() <= kDetailWidth) {
      shown.push_back(line);
      continue;
    }
    std::vector<std::string> lines = wrap_text(line, kDetailWidth);
    shown.push_back(lines.front());
    std::string rest;
    // The first piece had the full width, but the later ones need two columns for the indent. They
    // are joined again and wrapped to 74, since indenting them as they were could make lines of
    // 78.
    for (std::size_t i = 1; i < lines.size(); ++i) rest += lines[i] + " ";
    for (const std::string& more : wrap_text(rest, kDetailWidth - 2)) shown.push_back("  " + more);
  }
}

}  // namespace

std::vector<std::string> payment_detail_lines(const ClaimRecord& claim, const PaymentView& view) {
  std::vector<std::string> shown;
  source_lines(view, shown);
  // Only the pricing lines are wrapped; source_lines has already shortened the file names to fit.
  wrap_lines(pricing_lines(claim, view), shown);
  return shown;
}

std::vector<std::vector<std::string>> payment_detail_pages(const std::vector<std::string>& lines) {
  // Up to 18 lines fit without a page line. An empty list also gives one page, so the result is
  // never empty and the first page can be used without a test.
  if (lines.size() <= kDetailLines) return {lines};
  constexpr std::size_t kPerPage = kDetailLines - 1;  // the last line says where the page is
  // Rounds up: 34 lines give (34 + 16) / 17 = 2 pages, and 35 give 3.
  const std::size_t count = (lines.size() + kPerPage - 1) / kPerPage;
  std::vector<std::vector<std::string>> pages;
  for (std::size_t n = 0; n < count; ++n) {
    std::vector<std::string> page(
        lines.begin() + static_cast<std::ptrdiff_t>(n * kPerPage),
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), (n + 1) * kPerPage)));
    page.resize(kPerPage);
    page.push_back("page " + std::to_string(n + 1) + " of " + std::to_string(count) +
                   (n + 1 < count ? " - PgDn for more" : " - PgUp for the previous"));
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<std::string> payment_detail_file_lines(const ClaimRecord& claim,
                                                   const PaymentView& view) {
  std::vector<std::string> lines;
  full_source_lines(view, lines);
  // The source lines above stay unwrapped, so a long path or digest remains in one piece in the
  // file.
  wrap_lines(pricing_lines(claim, view), lines);
  return lines;
}

int show_payment_details(Screens& screens, const ClaimRecord& claim, const PaymentView& view) {
  DetailsBlock& block = screens.storage.details;
  block.prepare("DETAILS");
  block.clear_values();
  // The cast below is sound only while the block's value array has exactly the size of the struct.
  static_assert(sizeof(DetailsPanelValues) == sizeof(block.values));
  auto& values = *reinterpret_cast<DetailsPanelValues*>(block.values);
  // Computed once, before the loop; turning pages only picks another element.
  const auto pages = payment_detail_pages(payment_detail_lines(claim, view));
  std::size_t page = 0;
  DetailsCall call{screens};
  while (true) {
    // Removes the text of the page before, as a page fills only as many lines as it has.
    block.clear_values();
    for (std::size_t i = 0; i < pages[page].size(); ++i) values.lines[i].assign(pages[page][i]);
    // Must be set again for each page: Enter and Esc do not set it, so after a PgDn they would
    // still read as PgDn and the view could not be left with them.
    call.ended_by = key::kEsc;
    converse_until_end<DetailsBlock, DetailsCall>(screens.runtime, block, "DETAILS", kDetailsKeys,
                                                  call);
    if (call.ended_by == key::kPageDown) {
      // On the last page PgDn shows the same page again, and PgUp does the same on the first.
      page = std::min(page + 1, pages.size() - 1);
    } else if (call.ended_by == key::kPageUp) {
      page = page > 0 ? page - 1 : 0;
    } else {
      break;
    }
  }
  // Done once, after the loop, so the window is taken off whichever key ended the view.
  close_window(screens.runtime);
  return call.ended_by;
}

}  // namespace quorvelin
