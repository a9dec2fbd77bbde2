// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/actions/set_blackboard_node.h"

namespace BT
{

NodeStatus SetBlackboardNode::tick()
{
  std::string output_key;
  if(!getInput("output_key", output_key))
  {
    throw RuntimeError("missing port [output_key]");
  }

  // The port is read in its raw form, not through getInput(), because the code below must tell a
  // reference to another entry from literal text.
  auto value_it = config().input_ports.find("value");
  if(value_it == config().input_ports.end())
  {
    throw RuntimeError("missing port [value]");
  }
  const std::string& value_str = value_it->second;

  StringView stripped_key;
  Any out_value;
  std::shared_ptr<Blackboard::Entry> dst_entry = config().blackboard->getEntry(output_key);

  if(isBlackboardPointer(value_str, &stripped_key))
  {
    const auto input_key = std::string(stripped_key);
    std::shared_ptr<Blackboard::Entry> src_entry = config().blackboard->getEntry(input_key);
    if(!src_entry)
    {
      throw RuntimeError("Can't find the port referred by [value]");
    }
    // A destination that does not exist yet is created with the type information of the source
    // entry.
    if(!dst_entry)
    {
      config().blackboard->createEntry(output_key, src_entry->info);
      dst_entry = config().blackboard->getEntry(output_key);
    }
    // Held just for the copy and released with this block, so the locks of source and destination
    // are not held together.
    std::scoped_lock lock(src_entry->entry_mutex);
    out_value = src_entry->value;
  }
  else
  {
    out_value = Any(value_str);
  }

  // The source entry exists but has no value yet; nothing is written.
  if(out_value.empty())
  {
    return NodeStatus::FAILURE;
  }

  if(dst_entry && out_value.isString())
  {
    // Text written to a typed entry is converted by the entry's own converter.
    std::unique_lock lock(dst_entry->entry_mutex);
    if(!dst_entry->value.empty() && !dst_entry->value.isString())
    {
      // The type information is copied so that the converter runs with the entry unlocked. If the
      // entry holds an integer, the text "42" is turned into a number before it is set.
      auto info = dst_entry->info;
      lock.unlock();
      out_value = info.parseString(out_value.cast<std::string>());
    }
  }

  config().blackboard->set(output_key, out_value);
  return NodeStatus::SUCCESS;
}

}  // namespace BT
