// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The two pictures of a tree, as standalone SVG text with every name escaped:
// the tree drawn top-down (each node a box whose element id is "n<index>",
// so a page can recolour it), and the timeline of runs (one row per node,
// bars where it was running, succeeded or failed).
#ifndef TREE__SVG_PICTURES_HPP_
#define TREE__SVG_PICTURES_HPP_

#include <deque>
#include <string>
#include <vector>

#include "tree/node_status.hpp"
#include "tree/run_history.hpp"
#include "tree/tree_model.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

// CSS class of a status for the page: "st-running", "st-success reset", ...
std::string status_class(const NodeStatus & status);

std::string render_tree_svg(const TreeModel & model, const std::vector<NodeStatus> & statuses);

// Runs newest first; `now` ends the bars of a run still going.
std::string render_timeline_svg(
  const TreeModel & model, const std::deque<Run> & runs, double now, int dropped_runs);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__SVG_PICTURES_HPP_
