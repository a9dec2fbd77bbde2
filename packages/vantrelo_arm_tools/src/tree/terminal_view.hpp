// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The tree as text for a terminal: a header with the monitor's address, the
// current run and its elapsed time and the blackboard's status code, then one
// line per node (indented by depth, name, type, status), the running path
// marked with '>'. Lines never exceed the given width; colour is optional.
#ifndef TREE__TERMINAL_VIEW_HPP_
#define TREE__TERMINAL_VIEW_HPP_

#include <cstdint>
#include <string>
#include <vector>

#include "tree/tree_monitor.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

struct TerminalStyle
{
  bool colour{false};
  int width{80};
};

std::vector<std::string> render_terminal_view(
  const MonitorSnapshot & snapshot, const std::string & address, const TerminalStyle & style);

// "running for 1.23 s", "success after 2.51 s" or "no run seen yet", with the run number.
std::string run_summary(const MonitorSnapshot & snapshot);

// The terminal view on standard output, redrawn in place on a terminal; on a
// pipe, a new snapshot (without colour) after every change.
class TerminalPrinter
{
public:
  explicit TerminalPrinter(std::string address);
  ~TerminalPrinter();
  TerminalPrinter(const TerminalPrinter &) = delete;
  TerminalPrinter & operator=(const TerminalPrinter &) = delete;

  // Draws `snapshot` and `problem` (a line under the tree, or empty).
  void draw(const MonitorSnapshot & snapshot, const std::string & problem);

private:
  std::string address_;
  bool tty_;
  uint64_t drawn_version_{~0ull};
  std::string drawn_problem_;
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__TERMINAL_VIEW_HPP_
