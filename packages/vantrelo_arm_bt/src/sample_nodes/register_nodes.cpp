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
  using namespace vantrelo_arm::bt::sample_nodes;
  factory.registerNodeType<CheckTaskMode>("CheckTaskMode");
  factory.registerNodeType<MoveToJoints>("MoveToJoints");
  factory.registerNodeType<GrabTrash>("GrabTrash");
  factory.registerNodeType<PlaceTrash>("PlaceTrash");
  factory.registerNodeType<SetStatusCode>("SetStatusCode");
}
