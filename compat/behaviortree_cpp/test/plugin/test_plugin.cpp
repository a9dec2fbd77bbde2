// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A plug-in library as downstream packages write them: nodes registered
// through BT_REGISTER_NODES, compiled with BT_PLUGIN_EXPORT.
#include "behaviortree_cpp/bt_factory.h"

namespace
{

class PluginAction : public BT::SyncActionNode
{
public:
  PluginAction(const std::string& name, const BT::NodeConfig& config) : SyncActionNode(name, config)
  {}

  static BT::PortsList providedPorts()
  {
    return { BT::OutputPort<int>("answer") };
  }

  BT::NodeStatus tick() override
  {
    return setOutput("answer", 42) ? BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE;
  }
};

}  // namespace

BT_REGISTER_NODES(factory)
{
  factory.registerNodeType<PluginAction>("PluginAction");
}
