// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "shared_node_entry.hpp"

#include <string>
#include <utility>

#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm
{

namespace
{

using vantrelo_protocol::fixed_names::kSharedNodeKey;

}  // namespace

SharedNodeEntry::SharedNodeEntry(std::weak_ptr<BT::Blackboard> blackboard)
: blackboard_(std::move(blackboard))
{
}

SharedNodeEntry::TreeUse::TreeUse(SharedNodeEntry & entry) : entry_(entry)
{
  std::lock_guard<std::mutex> lock(entry_.mutex_);
  ++entry_.tree_uses_;
}

SharedNodeEntry::TreeUse::~TreeUse()
{
  std::shared_ptr<BT::Blackboard::Entry> taken;
  {
    std::lock_guard<std::mutex> lock(entry_.mutex_);
    --entry_.tree_uses_;
    taken = entry_.TakeIfUnusedLocked();
  }
}

void SharedNodeEntry::ReleaseAtShutdown()
{
  std::shared_ptr<BT::Blackboard::Entry> taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shut_down_ = true;
    taken = TakeIfUnusedLocked();
  }
}

std::shared_ptr<BT::Blackboard::Entry> SharedNodeEntry::TakeIfUnusedLocked()
{
  if (!shut_down_ || tree_uses_ > 0) {
    return nullptr;
  }
  const BT::Blackboard::Ptr blackboard = blackboard_.lock();
  if (!blackboard) {
    return nullptr;
  }
  // Held past the unset: the entry may hold the last reference to the node,
  // whose teardown joins the proximity worker, which writes the blackboard;
  // so the node must not be destroyed inside the blackboard's lock (nor this
  // one).
  std::shared_ptr<BT::Blackboard::Entry> entry = blackboard->getEntry(kSharedNodeKey);
  blackboard->unset(kSharedNodeKey);
  return entry;
}

}  // namespace vantrelo_arm
