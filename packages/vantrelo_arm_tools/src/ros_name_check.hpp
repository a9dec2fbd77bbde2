// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The ROS name rules for the names an operator types (topics, services,
// actions, nodes), checked by armctl itself so that a wrong name is refused
// before ROS starts, with the same text on every ROS 2 stack.
#ifndef ROS_NAME_CHECK_HPP_
#define ROS_NAME_CHECK_HPP_

#include <string>

namespace vantrelo_arm_tools
{

enum class RosNameKind { kTopic, kService, kAction, kNode };

// Empty when `name` is valid as given (relative, absolute, or "~/..." for a
// topic, service or action; "/namespace/node" or "node" for a node); else the
// reason, the name and a caret under the first character that breaks a rule:
//   Invalid action name: must not contain '//':
//     'bad//name'
//         ^
std::string ros_name_problem(RosNameKind kind, const std::string & name);

}  // namespace vantrelo_arm_tools

#endif  // ROS_NAME_CHECK_HPP_
