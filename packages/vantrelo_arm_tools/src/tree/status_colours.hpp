// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The colour of each node status, for every picture armctl draws: the tree's boxes on the
// page (whose style sheet is generated from this table) and the timeline's bars.
#ifndef TREE__STATUS_COLOURS_HPP_
#define TREE__STATUS_COLOURS_HPP_

#include "tree/node_status.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

struct StatusColours
{
  Status status;
  const char * box_fill;
  // nullptr: the box keeps the default outline.
  const char * box_stroke;
  // Darker than a box where a pale box colour would vanish on the timeline's white.
  const char * bar_fill;
};

// IDLE has none: an idle box keeps the default look and an idle node draws no bar.
inline constexpr StatusColours kStatusColours[] = {
  {Status::kRunning, "#e8a317", "#a06d00", "#e8a317"},
  {Status::kSuccess, "#2e9d4f", "#1d6b34", "#2e9d4f"},
  {Status::kFailure, "#d33c3c", "#8e1f1f", "#d33c3c"},
  {Status::kSkipped, "#c9d1d9", nullptr, "#9aa5b1"},
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__STATUS_COLOURS_HPP_
