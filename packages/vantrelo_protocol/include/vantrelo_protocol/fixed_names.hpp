// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The arm task center's fixed names, as the robot's other components know them: the node,
// its default endpoints, the parameters that move them, the tree-monitoring port and the
// blackboard keys its trees share. The node, armctl and the tests read them from here, so a
// rename is one edit; the trees' XML and the parameter files spell them out themselves.
#ifndef VANTRELO_PROTOCOL__FIXED_NAMES_HPP_
#define VANTRELO_PROTOCOL__FIXED_NAMES_HPP_

namespace vantrelo_protocol
{
namespace fixed_names
{

inline constexpr char kNodeName[] = "vantrelo_arm_task_center";
// The node's fully qualified name without a namespace, as graph queries report it.
inline constexpr char kNodeFullName[] = "/vantrelo_arm_task_center";

// Default endpoints; each but the heartbeat is moved by the parameter named below it.
inline constexpr char kActionName[] = "/vantrelo_arm_action/arm_task_center";
inline constexpr char kActionParameter[] = "arm_task_center_action";
inline constexpr char kHeartbeatTopic[] = "/vantrelo_arm/task_center_status";
inline constexpr char kStopTopic[] = "/robot/stop_topic";
inline constexpr char kStopTopicParameter[] = "arm_stop_topic";
inline constexpr char kExceptionService[] = "/exception_handle";
inline constexpr char kExceptionServiceParameter[] = "exception_handle_service";
inline constexpr char kExceptionTopic[] = "/exception_handle";
inline constexpr char kExceptionTopicParameter[] = "exception_handle_topic";
inline constexpr char kObjectTopicsParameter[] = "objects_detect_topics";

// The behaviour-tree monitoring (Groot2) port the node opens (and the one above it), unless
// the parameter named below it moves it.
inline constexpr unsigned kMonitorPort = 1667;
inline constexpr char kMonitorPortParameter[] = "monitor_port";

// Blackboard keys the node writes and its trees read: the stop flag (with its trailing
// underscore), the goal's task mode and the status code a run ends with.
inline constexpr char kStopFlagKey[] = "env_detect_stop_";
inline constexpr char kTaskModeKey[] = "task_mode";
inline constexpr char kStatusCodeKey[] = "status_code";
// The ROS node itself, for the tree's nodes that need it.
inline constexpr char kSharedNodeKey[] = "vantrelo_arm_bt_shared_node";

}  // namespace fixed_names
}  // namespace vantrelo_protocol

#endif  // VANTRELO_PROTOCOL__FIXED_NAMES_HPP_
