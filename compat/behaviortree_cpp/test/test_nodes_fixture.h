// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Test nodes shared by the tree tests: a counter and an action that plays a
// script of statuses, both recording what happened on the blackboard.
#pragma once

#include <string>
#include <vector>

#include "behaviortree_cpp/bt_factory.h"

namespace bt_test
{

// Adds one to the blackboard entry named like the node, and succeeds.
class Count : public BT::SyncActionNode
{
public:
  Count(const std::string& name, const BT::NodeConfig& config) : SyncActionNode(name, config) {}

  static BT::PortsList providedPorts()
  {
    return {};
  }

  BT::NodeStatus tick() override
  {
    int value = 0;
    (void)config().blackboard->get(name(), value);
    config().blackboard->set(name(), value + 1);
    return BT::NodeStatus::SUCCESS;
  }
};

// Returns, tick after tick, the statuses of its "statuses" port ("R;S;F":
// running, success, failure), repeating the last one; counts its halts in
// "halts_<name>".
class Scripted : public BT::ActionNodeBase
{
public:
  Scripted(const std::string& name, const BT::NodeConfig& config) : ActionNodeBase(name, config) {}

  static BT::PortsList providedPorts()
  {
    return { BT::InputPort<std::string>("statuses") };
  }

  BT::NodeStatus tick() override
  {
    if(script_.empty())
    {
      auto text = getInput<std::string>("statuses");
      if(!text)
      {
        throw BT::RuntimeError(text.error());
      }
      for(auto part : BT::splitString(text.value(), ';'))
      {
        script_.push_back(part == "R"   ? BT::NodeStatus::RUNNING
                          : part == "S" ? BT::NodeStatus::SUCCESS
                                        : BT::NodeStatus::FAILURE);
      }
    }
    const auto status = script_[std::min(next_, script_.size() - 1)];
    next_++;
    return status;
  }

  void halt() override
  {
    int halts = 0;
    (void)config().blackboard->get("halts_" + name(), halts);
    config().blackboard->set("halts_" + name(), halts + 1);
    resetStatus();
  }

private:
  std::vector<BT::NodeStatus> script_;
  size_t next_ = 0;
};

inline void registerTestNodes(BT::BehaviorTreeFactory& factory)
{
  factory.registerNodeType<Count>("Count");
  factory.registerNodeType<Scripted>("Scripted");
}

inline std::string treeXML(const std::string& body)
{
  return R"(<root BTCPP_format="4"><BehaviorTree ID="Main">)" + body + "</BehaviorTree></root>";
}

inline int counter(const BT::Blackboard::Ptr& bb, const std::string& key)
{
  int value = 0;
  (void)bb->get(key, value);
  return value;
}

}  // namespace bt_test
