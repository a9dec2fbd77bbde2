// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The plug-in's entry point: the simulated arm's node types under the IDs the
// sample tree uses.
#include <behaviortree_cpp/bt_factory.h>

#include "check_task_mode.hpp"
#include "grab_trash.hpp"
#include "move_to_joints.hpp"
#include "place_trash.hpp"
#include "set_status_code.hpp"

BT_REGISTER_NODES(factory)
{
  namespace nodes = vantrelo_arm::bt::sample_nodes;
  factory.registerNodeType<nodes::CheckTaskMode>("CheckTaskMode");
  factory.registerNodeType<nodes::MoveToJoints>("MoveToJoints");
  factory.registerNodeType<nodes::GrabTrash>("GrabTrash");
  factory.registerNodeType<nodes::PlaceTrash>("PlaceTrash");
  factory.registerNodeType<nodes::SetStatusCode>("SetStatusCode");
}
