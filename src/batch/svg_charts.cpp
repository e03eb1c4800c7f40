/*
 * Draws a bar chart as an HTML figure with inline SVG, built up as one string. The bars are read
 * twice: first for the lowest and highest value, which set the horizontal scale, then to draw a
 * row for each while `y` moves down. The axis is placed from the `y` that the last row leaves, so
 * it has to follow the rows. Text supplied by the chart passes through html_text on its way into
 * the page.
 */
#include "batch/svg_charts.hpp"

#include <algorithm>
#include <cstdio>

#include "batch/run_summary.hpp"

namespace quorvelin {
namespace {

// Across, a chart takes 170 + 430 + 190 = 790 units; down, three bars take 10 + 3 * 22 + 46 = 122.
constexpr int kLabelWidth = 170;
constexpr int kPlotWidth = 430;
constexpr int kValueWidth = 190;
constexpr int kBarHeight = 22;
constexpr int kTop = 10;
constexpr int kAxisHeight = 46;

std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

std::string tick_text(const BarChart& chart, long long units) {
  return chart.amounts ? cents_text(units) : std::to_string(units);
}

}  // namespace

// Quotes are replaced as well because the result also goes into attribute values. Bytes are taken
// one by one, so the UTF-8 pair C3 A9 becomes \xC3\xA9.
std::string html_text(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and index kHex out of range.
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          out += "\\x";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0x0F]);
        } else {
          out.push_back(ch);
        }
    }
  }
  return out;
}

std::string bar_chart_html(const BarChart& chart) {
  std::string html = "<figure class=\"chart\" data-chart=\"" + html_text(chart.id) + "\">\n";
  html += "<figcaption>" + html_text(chart.title) + "</figcaption>\n";
  if (chart.bars.empty()) {
    html += "<p class=\"empty\">Nothing to show: no claim counts here.</p>\n";
  } else {
    // Starting both at 0 keeps zero on the axis even when the bars all lie on one side of it.
    long long low = 0, high = 0;
    for (const ChartBar& bar : chart.bars) {
      low = std::min(low, bar.units);
      high = std::max(high, bar.units);
    }
    if (low == high) high = low + 1;  // an axis of some length where every bar is 0
    // Maps low to 170 and high to 600: with low -100 and high 300, zero falls at 277.5 and 100 at
    // 385.
    const auto x = [&](long long units) {
      return kLabelWidth +
             static_cast<double>(units - low) / static_cast<double>(high - low) * kPlotWidth;
    };
    const int height = kTop + static_cast<int>(chart.bars.size()) * kBarHeight + kAxisHeight;
    const int width = kLabelWidth + kPlotWidth + kValueWidth;
    html += "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
            std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
            std::to_string(width) + " " + std::to_string(height) + "\">\n";
    html += "<title>" + html_text(chart.title) + "</title>\n";
    int y = kTop;
    for (const ChartBar& bar : chart.bars) {
      // A fall ends at zero and a rise starts there, so `to` is never left of `from`.
      const double from = x(std::min(0LL, bar.units));
      const double to = x(std::max(0LL, bar.units));
      html += "<g class=\"bar\" data-label=\"" + html_text(bar.label) + "\" data-value=\"" +
              html_text(bar.value_text) + "\">";
      html += "<text class=\"label\" x=\"" + std::to_string(kLabelWidth - 6) + "\" y=\"" +
              std::to_string(y + 15) + "\" text-anchor=\"end\">" + html_text(bar.label) + "</text>";
      // Values other than 0 get a width of at least 1, so that a tiny one still shows beside a
      // large one.
      html += "<rect class=\"" + std::string(bar.units < 0 ? "fall" : "rise") + "\" x=\"" +
              number(from) + "\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
              number(std::max(to - from, bar.units == 0 ? 0.0 : 1.0)) + "\" height=\"" +
              std::to_string(kBarHeight - 6) + "\"/>";
      html += "<text class=\"value\" x=\"" + std::to_string(kLabelWidth + kPlotWidth + 6) +
              "\" y=\"" + std::to_string(y + 15) + "\">" + html_text(bar.value_text) +
              (bar.note.empty() ? "" : " " + html_text(bar.note)) + "</text></g>\n";
      y += kBarHeight;
    }
    // The axis: a line, the ticks at its ends and at zero, and what it measures.
    html += "<g class=\"axis\"><line x1=\"" + number(x(low)) + "\" y1=\"" + std::to_string(y + 4) +
            "\" x2=\"" + number(x(high)) + "\" y2=\"" + std::to_string(y + 4) + "\"/>";
    html += "<line class=\"zero\" x1=\"" + number(x(0)) + "\" y1=\"" + std::to_string(kTop) +
            "\" x2=\"" + number(x(0)) + "\" y2=\"" + std::to_string(y + 8) + "\"/>";
    // low <= 0 <= high keeps equal ticks adjacent, as unique needs: 0, 0, 500 becomes 0, 500.
    std::vector<long long> ticks{low, 0, high};
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    for (long long t : ticks)
      html += "<text x=\"" + number(x(t)) + "\" y=\"" + std::to_string(y + 20) +
              "\" text-anchor=\"middle\">" + html_text(tick_text(chart, t)) + "</text>";
    html += "<text class=\"axis-title\" x=\"" + number(kLabelWidth + kPlotWidth / 2.0) + "\" y=\"" +
            std::to_string(y + 38) + "\" text-anchor=\"middle\">" + html_text(chart.axis) +
            "</text></g>\n";
    html += "</svg>\n";
  }
  // Stands outside the branch, so a chart without bars keeps its caption.
  if (!chart.caption.empty()) html += "<p class=\"note\">" + html_text(chart.caption) + "</p>\n";
  return html + "</figure>\n";
}

}  // namespace quorvelin
