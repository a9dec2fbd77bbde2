// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The blackboard's "vantrelo_arm_bt_shared_node" entry holds the node, and the
// node owns the blackboard: the entry has to go once ROS 2 shuts down, or the
// node is never torn down. Shutdown runs on whichever thread asks for it (the
// stop-signal watcher), at any moment: the tree may be being built (start-up)
// or halted (a task run) on that blackboard just then, and its nodes read the
// entry. So the entry goes at shutdown only while no tree is in use, and else
// when the last use of the tree ends.
#ifndef ARM_TASK_CENTER__SHARED_NODE_ENTRY_HPP_
#define ARM_TASK_CENTER__SHARED_NODE_ENTRY_HPP_

#include <behaviortree_cpp/blackboard.h>

#include <memory>
#include <mutex>

namespace vantrelo_arm
{

class SharedNodeEntry
{
public:
  explicit SharedNodeEntry(std::weak_ptr<BT::Blackboard> blackboard);
  SharedNodeEntry(const SharedNodeEntry &) = delete;
  SharedNodeEntry & operator=(const SharedNodeEntry &) = delete;

  // The tree is built or run while one is alive: the entry stays.
  class TreeUse
  {
  public:
    explicit TreeUse(SharedNodeEntry & entry);
    ~TreeUse();
    TreeUse(const TreeUse &) = delete;
    TreeUse & operator=(const TreeUse &) = delete;

  private:
    SharedNodeEntry & entry_;
  };

  // ROS 2 has shut down: the entry goes now, or when the last TreeUse ends.
  void ReleaseAtShutdown();

private:
  // Called with mutex_ held; returns the entry taken off the blackboard (if
  // any), to be let go of once no lock is held.
  std::shared_ptr<BT::Blackboard::Entry> TakeIfUnusedLocked();

  const std::weak_ptr<BT::Blackboard> blackboard_;
  std::mutex mutex_;
  int tree_uses_ = 0;
  bool shut_down_ = false;
};

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__SHARED_NODE_ENTRY_HPP_
