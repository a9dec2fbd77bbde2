// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/tree_node.h"

namespace BT
{

// Runs a node's tick and halt and keeps its status, telling others about each change. The status
// is atomic, and both setStatus() and resetStatus() pass through statusChanged(), which wakes
// threads blocked in waitValidStatus() and then calls the subscribers. IDLE can be reached only
// through resetStatus(), as setStatus() refuses it. The static helpers split port strings such as
// "{goal}" into blackboard keys, which the XML parser uses while it builds a tree.
TreeNode::TreeNode(std::string name, NodeConfig config)
  : name_(std::move(name)), config_(std::move(config))
{}

TreeNode::~TreeNode() = default;

NodeStatus TreeNode::executeTick()
{
  // A tick() that returns IDLE ends in the exception thrown by setStatus().
  const NodeStatus new_status = tick();
  // SKIPPED is told to the parent but the node itself stays IDLE.
  if(new_status != NodeStatus::SKIPPED)
  {
    setStatus(new_status);
  }
  return new_status;
}

void TreeNode::haltNode()
{
  halt();
  resetStatus();
}

bool TreeNode::isHalted() const
{
  return status() == NodeStatus::IDLE;
}

void TreeNode::setStatus(NodeStatus new_status)
{
  if(new_status == NodeStatus::IDLE)
  {
    throw RuntimeError("Node [", name_,
                       "]: you are not allowed to set manually the status to IDLE. "
                       "If you are sure, use resetStatus().");
  }
  // The exchange hands back the old value in the same atomic step, so each real change is reported
  // once and setting the same status again reports nothing.
  const NodeStatus prev_status = status_.exchange(new_status);
  if(prev_status != new_status)
  {
    statusChanged(prev_status, new_status);
  }
}

void TreeNode::resetStatus()
{
  const NodeStatus prev_status = status_.exchange(NodeStatus::IDLE);
  if(prev_status != NodeStatus::IDLE)
  {
    statusChanged(prev_status, NodeStatus::IDLE);
  }
}

void TreeNode::statusChanged(NodeStatus prev_status, NodeStatus new_status)
{
  {
    // A waiter has either seen the new status or is already waiting.
    std::scoped_lock lock(state_mutex_);
  }
  state_condition_variable_.notify_all();
  // The test spares the clock read when nobody listens. Subscribers run on the calling thread with
  // state_mutex_ already released.
  if(state_change_signal_.hasSubscribers())
  {
    state_change_signal_.notify(std::chrono::high_resolution_clock::now(), *this, prev_status,
                                new_status);
  }
}

NodeStatus TreeNode::status() const
{
  return status_.load();
}

NodeStatus TreeNode::waitValidStatus()
{
  std::unique_lock<std::mutex> lock(state_mutex_);
  state_condition_variable_.wait(lock, [this] { return status_.load() != NodeStatus::IDLE; });
  return status_.load();
}

const std::string& TreeNode::name() const
{
  return name_;
}

const std::string& TreeNode::fullPath() const
{
  return config_.path;
}

const std::string& TreeNode::registrationName() const
{
  return registration_ID_;
}

TreeNode::StatusChangeSubscriber TreeNode::subscribeToStatusChange(
    TreeNode::StatusChangeCallback callback)
{
  return state_change_signal_.subscribe(std::move(callback));
}

uint16_t TreeNode::UID() const
{
  return config_.uid;
}

const NodeConfig& TreeNode::config() const
{
  return config_;
}

NodeConfig& TreeNode::config()
{
  return config_;
}

StringView TreeNode::stripBlackboardPointer(StringView str)
{
  // Three characters is the shortest pointer, "{a}"; "{}" names no key and gives an empty view.
  // The result refers to the caller's characters, so it must not outlive them.
  if(str.size() >= 3 && str.front() == '{' && str.back() == '}')
  {
    return str.substr(1, str.size() - 2);
  }
  return {};
}

bool TreeNode::isBlackboardPointer(StringView str, StringView* stripped_pointer)
{
  if(str.size() < 3 || str.front() != '{' || str.back() != '}')
  {
    return false;
  }
  if(stripped_pointer)
  {
    *stripped_pointer = str.substr(1, str.size() - 2);
  }
  return true;
}

Expected<StringView> TreeNode::getRemappedKey(StringView port_name, StringView remapped_port)
{
  // This test has to come before isBlackboardPointer(), which would accept "{=}" and yield the key
  // "=". Here "{=}" on port target gives "target".
  if(remapped_port == "{=}" || remapped_port == "=")
  {
    return { port_name };
  }
  StringView stripped;
  if(isBlackboardPointer(remapped_port, &stripped))
  {
    return { stripped };
  }
  return nonstd::make_unexpected("Not a blackboard pointer");
}

void TreeNode::emitWakeUpSignal()
{
  if(wake_up_)
  {
    wake_up_->emitSignal();
  }
}

bool TreeNode::requiresWakeUp() const
{
  return bool(wake_up_);
}

void TreeNode::setRegistrationID(StringView ID)
{
  registration_ID_.assign(ID.data(), ID.size());
}

void TreeNode::setWakeUpInstance(std::shared_ptr<WakeUpSignal> instance)
{
  wake_up_ = std::move(instance);
}

}  // namespace BT
