#pragma once
// Charts drawn as inline SVG for a report page: horizontal bars with a labelled axis, each bar
// carrying its exact figure in data attributes, so that a reader (or a test) can check what is
// drawn against the summary.

#include <string>
#include <vector>

namespace quorvelin {

// One bar: its label and its value in units (cents or claims), with the value's exact text.
struct ChartBar {
  std::string label;
  long long units = 0;
  std::string value_text;  // "1413.26", "12"
  std::string note;        // beside the value: "(4 claims)", "12.50 %"; may be empty
};

struct BarChart {
  std::string id;        // data-chart of the figure
  std::string title;     // the figure's caption and the SVG's title
  std::string axis;      // what the bars measure: "Total payment (dollars)"
  std::string caption;   // how the figures were counted, under the chart; may be empty
  bool amounts = false;  // units are cents: axis ticks as amounts
  std::vector<ChartBar> bars;
};

// <figure data-chart="id">: the SVG and its caption; a chart without bars says so.
std::string bar_chart_html(const BarChart& chart);

// `text` with &, <, >, " and ' as character references, and bytes outside printable ASCII as
// their hex codes, so that a claim field can never become markup.
std::string html_text(const std::string& text);

}  // namespace quorvelin
