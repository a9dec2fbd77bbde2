// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/terminal_view.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "tree/untrusted_text.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Turns a monitor snapshot into text lines and prints them to standard output.
// render_terminal_view makes a line for the tree, a line for the latest run and the status code,
// and one line per node, with fit cutting or padding the parts to their columns; TerminalPrinter
// adds the cursor control around them. On a terminal each draw repaints the same place, while
// other output gets a new plain copy only when the snapshot's version or the problem text differs
// from the last one drawn.
constexpr int kTypeColumn = 16;
constexpr int kStatusColumn = 9;
constexpr int kMinWidth = 40;

int terminal_width()
{
  winsize size{};
  // The call fails when the output is not a terminal, and a terminal may report 0 columns; both
  // end up with 80.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

// Display width of UTF-8 text, counting code points (names are short labels).
size_t display_width(const std::string & text)
{
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

// Cuts to at most `width` code points, marking a cut with '~'.
std::string fit(const std::string & text, size_t width)
{
  // The result is exactly `width` code points long: with 5, "ab" gets three blanks and "abcdefg"
  // becomes "abcd~". Text that has to be cut needs a width of at least 1, since width - 1 is
  // unsigned.
  if (display_width(text) <= width) {
    return text + std::string(width - display_width(text), ' ');
  }
  std::string cut;
  size_t points = 0;
  for (char c : text) {
    const bool starts_point = (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    if (starts_point && ++points > width - 1) {
      break;
    }
    cut += c;
  }
  return cut + "~";
}

const char * colour_of(const NodeStatus & status)
{
  switch (status.status) {
    case Status::kRunning:
      return status.reset ? "\x1b[2;33m" : "\x1b[1;33m";
    case Status::kSuccess:
      return status.reset ? "\x1b[2;32m" : "\x1b[1;32m";
    case Status::kFailure:
      return status.reset ? "\x1b[2;31m" : "\x1b[1;31m";
    case Status::kSkipped:
      return "\x1b[2;36m";
    case Status::kIdle:
      return "\x1b[2m";
  }
  return "";
}

std::string seconds(double value)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f s", value);
  return text;
}

void add_node_lines(
  const MonitorSnapshot & snapshot, const TerminalStyle & style, size_t width,
  std::vector<std::string> & lines)
{
  const size_t right = 1 + kTypeColumn + 1 + kStatusColumn;
  // The right part takes 1 + 16 + 1 + 9 = 27, so the minimum width of 40 leaves 12 for the name. A
  // width below 28 would make this unsigned subtraction wrap, which kMinWidth rules out.
  const size_t left = width - 1 - right;
  for (size_t i = 0; i < snapshot.model->nodes.size(); ++i) {
    const TreeNodeInfo & node = snapshot.model->nodes[i];
    const NodeStatus status = i < snapshot.statuses.size() ? snapshot.statuses[i] : NodeStatus{};
    const bool on_path = status.status == Status::kRunning && !status.reset;
    // The indent stops growing at depth 12, 24 blanks, so that deep nodes do not push their names
    // out of the column without end.
    const std::string indent(static_cast<size_t>(std::min(node.depth, 12)) * 2, ' ');
    const std::string name = (on_path ? "> " : "  ") + indent + terminal_safe(node.name);
    std::string line = fit(name, left) + " " + fit(terminal_safe(node.type), kTypeColumn) + " ";
    const std::string word = fit(status_word(status), kStatusColumn);
    // Colour codes are added after fit, which would otherwise count them as visible characters and
    // break the columns.
    if (style.colour) {
      line = (on_path ? std::string("\x1b[1m") : std::string()) + line + "\x1b[0m" +
             colour_of(status) + word + "\x1b[0m";
    } else {
      line += word;
    }
    lines.push_back(line);
  }
}

}  // namespace

std::string run_summary(const MonitorSnapshot & snapshot)
{
  if (snapshot.runs.empty()) {
    return "no run seen yet";
  }
  const Run & run = snapshot.runs.back();
  // A run joined late began before its recorded start, so its duration is only a lower bound.
  const std::string at_least = run.joined_late ? ">= " : "";
  const std::string prefix = "run " + std::to_string(run.number) + ": ";
  if (!run.end) {
    return prefix + "running for " + at_least + seconds(snapshot.now - run.start);
  }
  return prefix + status_word(NodeStatus{run.outcome.status, false}) + " after " + at_least +
         seconds(*run.end - run.start);
}

std::vector<std::string> render_terminal_view(
  const MonitorSnapshot & snapshot, const std::string & address, const TerminalStyle & style)
{
  const size_t width = static_cast<size_t>(std::max(style.width, kMinWidth));
  std::vector<std::string> lines;
  const std::string tree_name = snapshot.model ? terminal_safe(snapshot.model->main_tree_id) : "";
  // Lines end one column short of the width, so a full line does not touch the terminal's last
  // column and wrap.
  lines.push_back(fit("tree " + tree_name + " at " + address, width - 1));

  std::string status_code = "status_code: -";
  auto code = snapshot.entries.find(vantrelo_protocol::fixed_names::kStatusCodeKey);
  if (code != snapshot.entries.end()) {
    status_code = "status_code: " + terminal_safe(value_text(code->second));
  }
  lines.push_back(fit(run_summary(snapshot) + "   " + status_code, width - 1));

  if (snapshot.model) {
    add_node_lines(snapshot, style, width, lines);
  }
  if (!style.colour) {
    // Trailing blanks of the padding are noise in a pipe.
    for (auto & line : lines) {
      // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
      // erased.
      line.erase(line.find_last_not_of(' ') + 1);
    }
  }
  return lines;
}

TerminalPrinter::TerminalPrinter(std::string address)
: address_(std::move(address)), tty_(isatty(STDOUT_FILENO) == 1)
{
  // Clears the screen once and hides the cursor; the destructor has to run to show it again.
  if (tty_) {
    std::fputs("\x1b[2J\x1b[?25l", stdout);
  }
}

TerminalPrinter::~TerminalPrinter()
{
  if (tty_) {
    std::fputs("\x1b[?25h", stdout);
    std::fflush(stdout);
  }
}

void TerminalPrinter::draw(const MonitorSnapshot & snapshot, const std::string & problem)
{
  // The passing of time alone does not count as a change here, so a pipe is not flooded with
  // copies that differ only in the running time.
  if (!tty_ && snapshot.version == drawn_version_ && problem == drawn_problem_) {
    return;
  }
  drawn_version_ = snapshot.version;
  drawn_problem_ = problem;
  TerminalStyle style{tty_, tty_ ? terminal_width() : 80};
  // The cursor goes home without clearing the screen, which would flicker. Each line wipes its own
  // tail and the final code wipes all below, so nothing of a longer earlier picture remains.
  std::string text = tty_ ? "\x1b[H" : "";
  for (const auto & line : render_terminal_view(snapshot, address_, style)) {
    text += line + (tty_ ? "\x1b[K\n" : "\n");
  }
  if (!problem.empty()) {
    text += terminal_safe(problem) + (tty_ ? "\x1b[K\n" : "\n");
  }
  text += tty_ ? "\x1b[J" : "\n";
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
