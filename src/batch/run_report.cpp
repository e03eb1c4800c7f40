/*
 * Builds the HTML pages that describe a finished pricing run or a comparison of two sets of
 * tables. Both start with the same section of run facts and file digests, then add tables and bar
 * charts drawn from the tally, and are wrapped in one page frame that carries its own styles.
 * Small helpers turn counts, amounts and bins into chart bars, so that labels and number formats
 * agree between charts. The functions return text and leave writing it to the caller.
 */
#include "batch/run_report.hpp"

#include <algorithm>
#include <cstdio>

#include "batch/svg_charts.hpp"
#include "tables/file_digest.hpp"

namespace quorvelin {
namespace {

// The limit holds for the areas paid most and for each chart of gains or losses.
constexpr std::size_t kMostBars = 10;
constexpr std::size_t kMostChangedShown = 50;

// Placed inline in the page head, because the page's policy allows no stylesheet from elsewhere.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 2em auto; padding: 0 1.5em; max-width: 62em; color: #1b1b1b; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 2em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { text-align: left; padding: 0.2em 0.8em 0.2em 0; vertical-align: top; }
td.amount, th.amount { text-align: right; font-variant-numeric: tabular-nums; }
code { font-size: 0.85em; word-break: break-all; }
figure.chart { margin: 1.5em 0; }
figcaption { font-weight: bold; margin-bottom: 0.3em; }
svg text { font-size: 12px; fill: #1b1b1b; }
svg rect.rise { fill: #3a6ea5; } svg rect.fall { fill: #b5473a; }
svg .axis line { stroke: #555; } svg line.zero { stroke: #999; stroke-dasharray: 3 2; }
svg .axis-title { font-style: italic; }
p.note, p.empty { color: #555; font-size: 0.9em; }
)";

// The factor 20000 gives twice the hundredths, so that adding 1 and halving rounds to the nearest.
// For 2 of 3: 40000 / 3 = 13333, plus 1 is 13334, halved is 6667, written as 66.67 %. An empty
// whole is answered first, as it would divide by zero.
std::string percent_text(std::size_t part, std::size_t whole) {
  if (whole == 0) return "0.00 %";
  // Hundredths of a percent, rounded half up, in whole numbers.
  const unsigned long long hundredths = (part * 20000ULL / whole + 1) / 2;
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%02llu %%", hundredths / 100, hundredths % 100);
  return text;
}

// The name and the value pass through html_text but the fact does not, so it must be a plain word
// that can stand inside an attribute. It gives each value a fixed handle that does not depend on
// the visible wording.
std::string row(const std::string& name, const std::string& fact, const std::string& value) {
  return "<tr><th>" + html_text(name) + "</th><td data-fact=\"" + fact + "\">" + html_text(value) +
         "</td></tr>\n";
}

// The digest under the table covers the sources in the order of its rows, so the same files listed
// in another order would be digested differently.
std::string files_table(const char* title, const std::vector<TableSource>& sources) {
  std::string html = "<h3>" + html_text(title) + "</h3>\n<table class=\"files\">\n";
  html +=
      "<tr><th>Table</th><th>Path</th><th class=\"amount\">Bytes</th>"
      "<th class=\"amount\">Entries</th><th>SHA-256 of the bytes read</th></tr>\n";
  for (const TableSource& s : sources)
    html += "<tr data-table=\"" + html_text(s.label) + "\"><td>" + html_text(s.label) +
            "</td><td><code>" + html_text(s.path) + "</code></td><td class=\"amount\">" +
            std::to_string(s.bytes) + "</td><td class=\"amount\">" + std::to_string(s.entries) +
            "</td><td><code data-sha256>" + html_text(s.sha256) + "</code></td></tr>\n";
  html += "</table>\n<p>All " + std::to_string(sources.size()) +
          " files together (SHA-256 of their digests in this order): <code data-tables-sha256>" +
          sources_digest(sources) + "</code></p>\n";
  return html;
}

// The claims read come from the current side of the tally, so an empty tally shows 0 here whatever
// the run went through.
std::string facts_section(const RunFacts& facts, const CompareTally& tally, double seconds,
                          bool complete) {
  char time[32];
  std::snprintf(time, sizeof time, "%.3f s", seconds);
  std::string html = "<section id=\"facts\">\n<h2>The run</h2>\n<table>\n";
  html += row("Program", "program", facts.program);
  html += row("Version", "version", QUORVELIN_VERSION);
  html += row("Claims file", "input", facts.input);
  html += row("Started (UTC)", "started", facts.started);
  html += row("Time taken", "seconds", time);
  html += row("Claims read", "claims_read", std::to_string(tally.current.claims));
  html += row("Complete", "complete",
              complete ? "yes, every claim was written" : "no, the run stopped early");
  html += "</table>\n";
  // Proposed tables are what marks a comparison; a plain pricing run leaves them empty and gets a
  // single list headed "Files".
  const bool compared = !facts.proposed_tables.empty();
  html += files_table(compared ? "Current files" : "Files", facts.tables);
  if (compared) html += files_table("Proposed files", facts.proposed_tables);
  return html + "</section>\n";
}

// The title is passed through html_text here, but the body goes in as it is, so callers must have
// treated their own text already. The policy refuses whatever the page might load, scripts
// included, and admits inline styles alone; without that exception the style block would be
// ignored.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'\">\n<title>" +
         html_text(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
         html_text(title) + "</h1>\n" + body + "</body>\n</html>\n";
}

ChartBar count_bar(const std::string& label, std::size_t claims, std::string note = {}) {
  return {label, static_cast<long long>(claims), std::to_string(claims), std::move(note)};
}

// The bar's length comes from the cents, while the text beside it is the formatted amount. The
// claim count goes in the note, with the singular for exactly one.
ChartBar amount_bar(const std::string& label, long long cents, std::size_t claims) {
  return {label, cents, cents_text(cents),
          "(" + std::to_string(claims) + (claims == 1 ? " claim)" : " claims)")};
}

// Both arrays share the size N, so a list of counts that does not match its bins fails to compile.
// A bin without claims keeps its bar, with 0, so the scale shows no gap.
template <std::size_t N>
std::vector<ChartBar> bin_bars(const std::array<AmountBin, N>& bins,
                               const std::array<std::size_t, N>& claims) {
  std::vector<ChartBar> bars;
  for (std::size_t i = 0; i < N; ++i) bars.push_back(count_bar(bin_label(bins[i]), claims[i]));
  return bars;
}

// The buckets of `by` that changed most in one direction: `gains` those that rose.
std::vector<ChartBar> change_bars(const CompareTally& tally, CompareKey by, bool gains) {
  // The list arrives in key order, which the stable sort below keeps among equal changes.
  // Differences of +500, 0, -200 and +500 cents give two bars for the gains, in key order, and one
  // for the losses.
  std::vector<KeyedBucket> list = keyed_buckets(tally, by);
  // A difference of 0 is dropped in both directions, so an unchanged key appears in neither chart.
  std::erase_if(list, [&](const KeyedBucket& k) {
    return gains ? k.bucket.difference_cents() <= 0 : k.bucket.difference_cents() >= 0;
  });
  std::stable_sort(list.begin(), list.end(), [&](const KeyedBucket& a, const KeyedBucket& b) {
    return gains ? a.bucket.difference_cents() > b.bucket.difference_cents()
                 : a.bucket.difference_cents() < b.bucket.difference_cents();
  });
  // Cut only after sorting, so that the ones left out are the smallest changes.
  if (list.size() > kMostBars) list.resize(kMostBars);
  std::vector<ChartBar> bars;
  for (const KeyedBucket& k : list)
    bars.push_back({k.key, k.bucket.difference_cents(),
                    signed_cents_text(k.bucket.difference_cents()),
                    "(" + cents_text(k.bucket.current_cents) + " -> " +
                        cents_text(k.bucket.proposed_cents) + ")"});
  return bars;
}

}  // namespace

// Reads only the current side of the tally, which is where a pricing run has its results. An empty
// tally still gives a whole page, with zeros in the results table.
std::string price_report_html(const RunFacts& facts, const CompareTally& tally, double seconds,
                              bool complete) {
  std::string body = facts_section(facts, tally, seconds, complete);
  body += "<section id=\"results\">\n<h2>What the claims were priced to</h2>\n<table>\n";
  body += row("Priced (paid)", "priced", std::to_string(tally.current.priced));
  body += row("Rejected", "rejected", std::to_string(tally.current.rejected));
  body += row("Not priced", "not_priced", std::to_string(tally.current.not_priced));
  body += row("Total payment", "total_payment", money_text(tally.current.total_payment));
  body += "</table>\n";

  BarChart claims{"claims-by-return-code", "Claims by return code", "Claims", {}, false, {}};
  BarChart payments{"payments-by-return-code",
                    "Payments by return code",
                    "Total payment of the paid claims (dollars)",
                    "Rejected claims pay 0.00.",
                    true,
                    {}};
  // One pass fills both charts, so their bars stand in the same order of codes and can be read
  // against each other.
  for (const KeyedBucket& k : keyed_buckets(tally, CompareKey::kReturnCode)) {
    claims.bars.push_back(count_bar(k.key, k.bucket.current_claims));
    payments.bars.push_back(amount_bar(k.key, k.bucket.current_cents, k.bucket.current_claims));
  }
  body += bar_chart_html(claims) + bar_chart_html(payments);
  body += bar_chart_html({"payment-distribution", "Distribution of total payments", "Paid claims",
                          "Each paid claim counted in the bin of its total payment (dollars).",
                          false, bin_bars(kPaymentBins, tally.payment_bins)});
  // Paid claims are the base of the shares, not all claims read. With 200 paid and 25 outliers the
  // note reads "(12.50 % of 200 paid)"; with none paid, percent_text answers 0.00 %. The shares
  // need not add up to 100 %, since a paid claim may belong to none of the three groups.
  const std::size_t paid = tally.current.priced;
  const auto share = [&](const char* label, std::size_t part) {
    return count_bar(label, part,
                     "(" + percent_text(part, paid) + " of " + std::to_string(paid) + " paid)");
  };
  body += bar_chart_html(
      {"shares",
       "Low-utilisation, outlier and partial-episode payments",
       "Paid claims",
       "Low-utilisation: return codes 06 and 14; outlier: an outlier payment above 0.00; partial "
       "episode: return codes 09, 11, 12 and 13. Shares are of the paid claims.",
       false,
       {share("Low-utilisation", tally.low_utilisation), share("Outlier", tally.outlier),
        share("Partial episode", tally.partial_episode)}});
  std::vector<KeyedBucket> areas = keyed_buckets(tally, CompareKey::kCbsa);
  // Areas with equal payments stay in key order, so the same tally gives the same chart each time.
  std::stable_sort(areas.begin(), areas.end(), [](const KeyedBucket& a, const KeyedBucket& b) {
    return a.bucket.current_cents > b.bucket.current_cents;
  });
  // No area is filtered out beforehand, so one with a payment of 0.00 can still take a bar when
  // there are few areas.
  if (areas.size() > kMostBars) areas.resize(kMostBars);
  BarChart top{"top-areas",
               "Areas (CBSA) paid most",
               "Total payment (dollars)",
               "The " + std::to_string(kMostBars) + " areas with the largest total payment.",
               true,
               {}};
  for (const KeyedBucket& k : areas)
    top.bars.push_back(amount_bar(k.key, k.bucket.current_cents, k.bucket.current_claims));
  body += bar_chart_html(top) + "</section>\n";
  return page("Pricing report: " + facts.input, body);
}

// Sets the two sides against each other: totals first, then the spread of differences, gains and
// losses by area and group, and finally the claims whose outcome changed.
std::string compare_report_html(const RunFacts& facts, const CompareTally& tally, double seconds,
                                bool complete) {
  std::string body = facts_section(facts, tally, seconds, complete);
  // Totals are subtracted as whole cents, so no rounding enters: 100000 now and 95000 proposed
  // give -5000, a loss of 50.00.
  const long long current = tally.current.total_payment.cents;
  const long long proposed = tally.proposed.total_payment.cents;
  body += "<section id=\"results\">\n<h2>What changes</h2>\n<table>\n";
  body += row("Current total payment", "current_total_payment", cents_text(current));
  body += row("Proposed total payment", "proposed_total_payment", cents_text(proposed));
  body += row("Difference", "difference", signed_cents_text(proposed - current));
  body += row("Claims whose return code or status changed", "changed",
              std::to_string(tally.changed.size()));
  body += "</table>\n";
  body +=
      bar_chart_html({"difference-distribution", "Distribution of differences", "Claims",
                      "Each claim counted in the bin of its proposed payment minus its "
                      "current payment (dollars); a claim not paid on a side counts 0.00 there.",
                      false, bin_bars(kDifferenceBins, tally.difference_bins)});
  // Two keys times two directions give four charts, with the ids areas-gaining, areas-losing,
  // groups-gaining and groups-losing. The names are plain character pointers, hence the
  // std::string around them before anything is appended.
  for (const auto& [by, name, id] :
       {std::tuple{CompareKey::kCbsa, "Areas (CBSA)", "areas"},
        std::tuple{CompareKey::kCaseMixGroup, "Case-mix groups", "groups"}})
    for (bool gains : {true, false})
      body += bar_chart_html({std::string(id) + (gains ? "-gaining" : "-losing"),
                              std::string(name) + (gains ? " that gain most" : " that lose most"),
                              "Difference in payment (dollars)",
                              "Current -> proposed payment beside each.", true,
                              change_bars(tally, by, gains)});
  BarChart changes{"return-code-changes",
                   "Claims that changed return code",
                   "Claims",
                   "Current code -> proposed code.",
                   false,
                   {}};
  // Each bar stands for one pair of codes, so claims that leave the same code for two different
  // ones are counted in two bars.
  for (const CodeChange& c : return_code_changes(tally))
    changes.bars.push_back(count_bar(c.from + " -> " + c.to, c.claims));
  body += bar_chart_html(changes);
  // With no changed claim the table is left out, rather than shown with headings alone.
  if (!tally.changed.empty()) {
    body +=
        "<table class=\"changed\">\n<tr><th>Record</th><th>Claim</th><th>Provider</th>"
        "<th>CBSA</th><th>Current</th><th>Proposed</th><th class=\"amount\">Difference</th>"
        "</tr>\n";
    // The rows are the first in the tally's order, not the largest differences. With 120 changed
    // claims, 50 are shown and the note below gives both numbers; with 50 or fewer there is no
    // note.
    const std::size_t shown = std::min(tally.changed.size(), kMostChangedShown);
    for (std::size_t i = 0; i < shown; ++i) {
      const ComparedEntry& e = tally.changed[i];
      // A side is written as its code, status and payment, so a claim whose payment stayed the
      // same still shows why it is listed.
      const auto side = [](const ComparedSide& s) {
        return html_text(compare_key_text(s.rtc.view(), CompareKey::kReturnCode)) + " " +
               std::string(pricing_status_name(s.status)) + " " + cents_text(s.payment_cents());
      };
      // The claim's fields carry bytes from the input, so each goes through compare_key_text and
      // then html_text before it enters the markup.
      body += "<tr><td>" + std::to_string(e.record) + "</td><td>" +
              html_text(compare_key_text(e.claim_id.view(), CompareKey::kClaimId)) + "</td><td>" +
              html_text(compare_key_text(e.provider.view(), CompareKey::kProvider)) + "</td><td>" +
              html_text(compare_key_text(e.cbsa.view(), CompareKey::kCbsa)) + "</td><td>" +
              side(e.current) + "</td><td>" + side(e.proposed) + "</td><td class=\"amount\">" +
              signed_cents_text(e.difference_cents()) + "</td></tr>\n";
    }
    body += "</table>\n";
    if (shown < tally.changed.size())
      body += "<p class=\"note\">The first " + std::to_string(shown) + " of " +
              std::to_string(tally.changed.size()) +
              " claims that changed; the summary file lists them all.</p>\n";
  }
  body += "</section>\n";
  return page("What-if pricing report: " + facts.input, body);
}

}  // namespace quorvelin
