// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// SetStatusCode: leaves a status code in the tree's "status_code", for the paths
// of a tree whose nodes do not write one themselves (success, refused task).
#ifndef SAMPLE_NODES__SET_STATUS_CODE_HPP_
#define SAMPLE_NODES__SET_STATUS_CODE_HPP_

#include <behaviortree_cpp/action_node.h>

#include <string>

namespace vantrelo_arm::bt::sample_nodes
{

class SetStatusCode : public BT::SyncActionNode
{
public:
  SetStatusCode(const std::string & name, const BT::NodeConfig & config);

  // "code" (int32) and the output "status_code" (int32, {status_code} in the arm's trees).
  static BT::PortsList providedPorts();

private:
  BT::NodeStatus tick() override;
};

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__SET_STATUS_CODE_HPP_
