// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/svg_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "status_colours.hpp"
#include "tree/untrusted_text.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Builds two SVG documents as strings. render_tree_svg gets a column for each node from place and
// a row from its depth, then writes edges and boxes; render_timeline_svg stacks one panel per run
// and lets render_run fill it with lanes for the nodes, the flags and the status codes. Nodes are
// known by their position in model.nodes throughout, so the statuses and the recorded changes must
// use the same numbering. Names and values go through markup_escape before they enter the text.
constexpr double kBoxWidth = 176;
constexpr double kBoxHeight = 40;
// Boxes 176 wide at a pitch of 190 leave gaps of 14; rows 76 apart leave 36 between boxes for the
// edges.
constexpr double kColumn = kBoxWidth + 14;
constexpr double kRow = kBoxHeight + 36;
constexpr double kMargin = 10;
constexpr size_t kLabelChars = 26;

constexpr double kLabelWidth = 230;
constexpr double kPlotWidth = 900;
constexpr double kLaneHeight = 16;
constexpr double kPanelHead = 34;
// The task center's stop flag; some servers send a bool as 0/1.
using vantrelo_protocol::fixed_names::kStatusCodeKey;
using vantrelo_protocol::fixed_names::kStopFlagKey;

bool is_flag(const std::string & key, const nlohmann::json & value)
{
  // A plain 0 or 1 counts only under the stop flag's key; otherwise any counter passing through 1
  // would get a lane of its own.
  return value.is_boolean() || (key == kStopFlagKey && (value == 0 || value == 1));
}

// JSON true and the number 1 do not compare equal, so both forms are tested.
bool flag_on(const nlohmann::json & value) { return value == true || value == 1; }

std::string number(double value)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", value);
  return text;
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so a cut falls between
// characters. The ellipsis comes on top of the limit: 30 letters with a limit of 26 give 26
// letters and the ellipsis.
std::string shorten(const std::string & text, size_t chars)
{
  size_t points = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && ++points > chars) {
      return text.substr(0, i) + "\xe2\x80\xa6";
    }
  }
  return text;
}

const char * fill_of(Status status)
{
  for (const auto & colours : kStatusColours) {
    if (colours.status == status) {
      return colours.bar_fill;
    }
  }
  // Idle is not in the table and ends up here; SVG paints nothing for "none".
  return "none";
}

// Leaves take consecutive columns; a parent sits above the middle of its children.
double place(const TreeModel & model, int node, double & next_leaf, std::vector<double> & x)
{
  // The recursion shares next_leaf, so leaves are numbered from left to right over the whole tree:
  // three leaves under one parent take 0, 1 and 2 and the parent gets 1, while a parent with a
  // single child stands right above it.
  const auto & children = model.nodes[static_cast<size_t>(node)].children;
  if (children.empty()) {
    x[static_cast<size_t>(node)] = next_leaf;
    next_leaf += 1;
  } else {
    const double first = place(model, children.front(), next_leaf, x);
    double last = first;
    for (size_t i = 1; i < children.size(); ++i) {
      last = place(model, children[i], next_leaf, x);
    }
    x[static_cast<size_t>(node)] = (first + last) / 2;
  }
  return x[static_cast<size_t>(node)];
}

std::string duration_text(double seconds)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f s", seconds);
  return text;
}

double tick_step(double span)
{
  // Takes the smallest step that cuts the span into at most 12 parts: for 30 s, a step of 2 gives
  // 15 parts, too many, and a step of 5 gives 6, so the ticks are 5 s apart.
  for (double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 30.0, 60.0, 120.0, 300.0, 600.0}) {
    if (span / step <= 12) {
      return step;
    }
  }
  // Reached above 7200 s, where the step becomes a multiple of 600: 10000 / 12 / 600 is about
  // 1.39, rounded up to 2, so 1200 s.
  return std::ceil(span / 12 / 600) * 600;
}

void render_run(
  std::ostringstream & svg, const TreeModel & model, const Run & run, double now, double top,
  const std::vector<std::string> & bool_keys)
{
  const double end = run.end.value_or(now);
  // The minimum of 1 s avoids a division by zero for a run that ends as it starts; a run of 0.5 s
  // fills only half of the plot, 450 of 900.
  const double span = std::max(end - run.start, 1.0);
  const double scale = kPlotWidth / span;
  auto x_of = [&](double t) { return kLabelWidth + (t - run.start) * scale; };

  std::string title = "run " + std::to_string(run.number) + ": ";
  // A run can close on a reset status, so the flag is cleared before the outcome is put into
  // words.
  title += run.end ? status_word(NodeStatus{run.outcome.status, false}) + " after " +
                       duration_text(end - run.start)
                   : "running for " + duration_text(end - run.start);
  if (run.joined_late) {
    title += " (watched from the middle)";
  }
  svg << "<text x=\"4\" y=\"" << number(top + 14) << "\" font-weight=\"bold\">"
      << markup_escape(title) << "</text>\n";

  const double lanes_top = top + kPanelHead;
  // The one added is the status code lane at the bottom.
  const size_t lanes = model.nodes.size() + bool_keys.size() + 1;
  const double step = tick_step(span);
  // The small allowance saves the last tick when repeated adding of a step such as 0.1 lands a
  // hair above the span.
  for (double t = 0; t <= span + 1e-9; t += step) {
    const double x = kLabelWidth + t * scale;
    svg << "<line x1=\"" << number(x) << "\" y1=\"" << number(lanes_top - 4) << "\" x2=\""
        << number(x) << "\" y2=\"" << number(lanes_top + lanes * kLaneHeight)
        << "\" stroke=\"#ddd\"/><text x=\"" << number(x) << "\" y=\"" << number(lanes_top - 6)
        << "\" font-size=\"9\" text-anchor=\"middle\" fill=\"#666\">" << number(t) << "</text>\n";
  }

  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const TreeNodeInfo & node = model.nodes[i];
    const double y = lanes_top + static_cast<double>(i) * kLaneHeight;
    svg << "<text class=\"lane\" x=\"" << number(4 + node.depth * 8) << "\" y=\"" << number(y + 11)
        << "\" font-size=\"11\">" << markup_escape(shorten(node.name, kLabelChars)) << "</text>\n";
    // Statuses may be fewer than nodes; a default one stands in instead of a read past the end.
    NodeStatus state = i < run.initial.size() ? run.initial[i] : NodeStatus{};
    double since = run.start;
    // Idle and reset stretches stay blank. The minimum width of 2 keeps short states visible: 0.1
    // s in a run of 600 s would be only 0.15 wide.
    auto bar = [&](double from, double to, const NodeStatus & shown) {
      if (shown.reset || shown.status == Status::kIdle) {
        return;
      }
      const double width = std::max(x_of(to) - x_of(from), 2.0);
      svg << "<rect x=\"" << number(x_of(from)) << "\" y=\"" << number(y + 2) << "\" width=\""
          << number(width) << "\" height=\"" << number(kLaneHeight - 4) << "\" fill=\""
          << fill_of(shown.status) << "\"><title>" << markup_escape(node.name) << ": "
          << status_name(shown.status) << " " << duration_text(to - from) << "</title></rect>\n";
    };
    // Each change closes the bar of the state before it, so the last state has to be drawn after
    // the loop, up to the end of the run.
    for (const auto & change : run.changes) {
      if (change.node != static_cast<int>(i)) {
        continue;
      }
      bar(since, change.time, state);
      // Finished and reset between two looks: the outcome is still worth a mark.
      if (change.to.reset && (state.reset || state.status != change.to.status)) {
        // Start and end are the same here, so the mark gets the minimum width and its tooltip says
        // 0.00 s.
        bar(change.time, change.time, NodeStatus{change.to.status, false});
      }
      state = change.to;
      since = change.time;
    }
    bar(since, end, state);
  }

  for (size_t k = 0; k < bool_keys.size(); ++k) {
    const std::string & key = bool_keys[k];
    const double y = lanes_top + static_cast<double>(model.nodes.size() + k) * kLaneHeight;
    svg << "<text x=\"4\" y=\"" << number(y + 11) << "\" font-size=\"11\" fill=\"#6a3d9a\">"
        << markup_escape(shorten(key, kLabelChars)) << "</text>\n";
    // A flag set before the run and left alone brings no change inside it, so the starting value
    // comes from the entries kept when the run opened.
    auto initial = run.initial_entries.find(key);
    bool on = initial != run.initial_entries.end() && flag_on(initial->second);
    double since = run.start;
    auto bar = [&](double to) {
      if (on) {
        svg << "<rect x=\"" << number(x_of(since)) << "\" y=\"" << number(y + 2) << "\" width=\""
            << number(std::max(x_of(to) - x_of(since), 2.0)) << "\" height=\""
            << number(kLaneHeight - 4) << "\" fill=\"#6a3d9a\"><title>" << markup_escape(key)
            << " true " << duration_text(to - since) << "</title></rect>\n";
      }
    };
    for (const auto & change : run.entry_changes) {
      if (change.key == key) {
        // Must come before `on` and `since` are updated, since the bar covers the stretch that
        // ends with this change.
        bar(change.time);
        on = flag_on(change.value);
        since = change.time;
      }
    }
    bar(end);
  }

  const double code_y = lanes_top + static_cast<double>(lanes - 1) * kLaneHeight;
  svg << "<text x=\"4\" y=\"" << number(code_y + 11) << "\" font-size=\"11\" fill=\"#555\">"
      << "status_code</text>\n";
  // Codes are written at the moment they changed; one that was set before the run gets no text.
  for (const auto & change : run.entry_changes) {
    if (change.key == kStatusCodeKey) {
      svg << "<text x=\"" << number(x_of(change.time)) << "\" y=\"" << number(code_y + 11)
          << "\" font-size=\"10\" fill=\"#555\">" << markup_escape(value_text(change.value))
          << "</text>\n";
    }
  }
}

}  // namespace

std::string status_class(const NodeStatus & status)
{
  std::string name = status_name(status.status);
  // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return "st-" + name + (status.reset ? " reset" : "");
}

std::string render_tree_svg(const TreeModel & model, const std::vector<NodeStatus> & statuses)
{
  std::vector<double> column(model.nodes.size(), 0);
  double leaves = 0;
  int depth = 0;
  if (!model.nodes.empty()) {
    // Index 0 has to be the root; a node that cannot be reached from it keeps column 0.
    place(model, 0, leaves, column);
  }
  for (const auto & node : model.nodes) {
    depth = std::max(depth, node.depth);
  }
  // After place, `leaves` holds the number of columns. An empty model still gets room for one box:
  // 20 + 190 wide and 20 + 76 high.
  const double width = 2 * kMargin + std::max(leaves, 1.0) * kColumn;
  const double height = 2 * kMargin + (depth + 1) * kRow;
  auto left = [&](size_t i) { return kMargin + column[i] * kColumn; };
  auto top = [&](size_t i) { return kMargin + model.nodes[i].depth * kRow; };

  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"tree\" viewBox=\"0 0 " << number(width)
      << " " << number(height) << "\" width=\"" << number(width) << "\" height=\"" << number(height)
      << "\" font-family=\"sans-serif\">\n";
  // SVG paints in document order, so the edges are written first and the boxes cover their ends.
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const int parent = model.nodes[i].parent;
    if (parent < 0) {
      continue;
    }
    const auto p = static_cast<size_t>(parent);
    // The curve runs from the middle of the parent's lower side to the middle of the child's upper
    // side. Its control points lie a third of a row, about 25, straight below and above these
    // ends, so it leaves and arrives vertically.
    svg << "<path class=\"edge\" d=\"M" << number(left(p) + kBoxWidth / 2) << ","
        << number(top(p) + kBoxHeight) << " C" << number(left(p) + kBoxWidth / 2) << ","
        << number(top(p) + kBoxHeight + kRow / 3) << " " << number(left(i) + kBoxWidth / 2) << ","
        << number(top(i) - kRow / 3) << " " << number(left(i) + kBoxWidth / 2) << ","
        << number(top(i)) << "\" fill=\"none\" stroke=\"#888\"/>\n";
  }
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const TreeNodeInfo & node = model.nodes[i];
    const NodeStatus status = i < statuses.size() ? statuses[i] : NodeStatus{};
    svg << "<g id=\"n" << i << "\" class=\"node " << status_class(status) << "\"><title>"
        << markup_escape(node.name) << " (" << markup_escape(node.type) << ", uid " << node.uid
        << ")</title><rect x=\"" << number(left(i)) << "\" y=\"" << number(top(i)) << "\" width=\""
        << number(kBoxWidth) << "\" height=\"" << number(kBoxHeight)
        << "\" rx=\"6\"/><text class=\"name\" x=\"" << number(left(i) + kBoxWidth / 2) << "\" y=\""
        << number(top(i) + 17) << "\" text-anchor=\"middle\" font-size=\"12\">"
        << markup_escape(shorten(node.name, kLabelChars)) << "</text><text class=\"type\" x=\""
        << number(left(i) + kBoxWidth / 2) << "\" y=\"" << number(top(i) + 32)
        << "\" text-anchor=\"middle\" font-size=\"10\">"
        << markup_escape(shorten(node.type, kLabelChars)) << "</text></g>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

std::string render_timeline_svg(
  const TreeModel & model, const std::deque<Run> & runs, double now, int dropped_runs)
{
  // Flags are gathered over all runs, in order of first appearance, so each panel has the same
  // lanes at the same height even if a flag did not change in that run.
  std::vector<std::string> bool_keys;
  for (const auto & run : runs) {
    for (const auto & change : run.entry_changes) {
      if (
        is_flag(change.key, change.value) &&
        std::find(bool_keys.begin(), bool_keys.end(), change.key) == bool_keys.end()) {
        bool_keys.push_back(change.key);
      }
    }
  }
  // 34 above the lanes and 16 below: 10 nodes, 2 flags and the status code make 13 lanes, so a
  // panel is 34 + 208 + 16 = 258 high.
  const double panel =
    kPanelHead + static_cast<double>(model.nodes.size() + bool_keys.size() + 1) * kLaneHeight + 16;
  const double width = kLabelWidth + kPlotWidth + 20;
  // With no runs, one panel's height is still kept for the message; the extra 20 holds the line
  // about older runs.
  const double height = std::max(1.0, static_cast<double>(runs.size())) * panel + 20;

  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"timeline\" viewBox=\"0 0 " << number(width)
      << " " << number(height) << "\" width=\"" << number(width) << "\" height=\"" << number(height)
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  if (runs.empty()) {
    svg << "<text x=\"4\" y=\"16\">no run seen yet</text>\n";
  }
  double top = 0;
  // New runs are appended at the back of the deque, so walking it backwards puts the newest on
  // top.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    render_run(svg, model, *run, now, top, bool_keys);
    top += panel;
  }
  if (dropped_runs > 0) {
    svg << "<text x=\"4\" y=\"" << number(top + 12) << "\" fill=\"#666\">" << dropped_runs
        << " older runs not shown</text>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
