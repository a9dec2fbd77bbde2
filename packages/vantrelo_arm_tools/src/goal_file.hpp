// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Reads an ArmTaskDecision goal from YAML whose keys are the message fields
// (task_mode, aim_trash_info: {class_id, ..., map_pose: {position: {x, ...}}}).
// Keys left out keep the message defaults; an unknown key, a wrong value or a
// YAML syntax error throws UsageError naming the file, the line and the key.
#ifndef GOAL_FILE_HPP_
#define GOAL_FILE_HPP_

#include <string>

#include "vantrelo_protocol/action/arm_task_decision.hpp"

namespace vantrelo_arm_tools
{

using ArmTaskGoal = vantrelo_protocol::action::ArmTaskDecision::Goal;

// `source` names the text in errors (the file name, or "<text>").
ArmTaskGoal goal_from_yaml(const std::string & yaml_text, const std::string & source);

// Reads and parses the file; an unreadable file is a UsageError too, and so
// is anything but a regular file of at most 1 MiB (devices, FIFOs, directories).
ArmTaskGoal load_goal_file(const std::string & path);

}  // namespace vantrelo_arm_tools

#endif  // GOAL_FILE_HPP_
