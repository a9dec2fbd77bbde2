// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// TreeNode: the base of every node of a tree. It keeps the node's status, its
// place in the tree and its ports, and gives typed access to the blackboard
// through the port remapping written in the XML.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "behaviortree_cpp/basic_types.h"
#include "behaviortree_cpp/blackboard.h"
#include "behaviortree_cpp/utils/signal.h"
#include "behaviortree_cpp/utils/wakeup_signal.hpp"

namespace BT
{

// What the factory knows about a registered node type.
struct TreeNodeManifest
{
  NodeType type;
  std::string registration_ID;
  PortsList ports;
  KeyValueVector metadata;
};

using PortsRemapping = std::unordered_map<std::string, std::string>;

// The configuration a node is created with: its blackboard and the XML
// attributes of its ports.
struct NodeConfig
{
  NodeConfig() = default;

  Blackboard::Ptr blackboard;
  PortsRemapping input_ports;
  PortsRemapping output_ports;
  const TreeNodeManifest* manifest = nullptr;
  // Unique within a tree.
  uint16_t uid = 0;
  // The node's full path in the tree, subtrees included.
  std::string path;
};

template <typename T, typename... ExtraArgs>
inline constexpr bool hasNodeNameCtor()
{
  return std::is_constructible<T, const std::string&, ExtraArgs...>::value;
}

template <typename T, typename... ExtraArgs>
inline constexpr bool hasNodeFullCtor()
{
  return std::is_constructible<T, const std::string&, const NodeConfig&, ExtraArgs...>::value;
}

class TreeNode
{
public:
  using Ptr = std::shared_ptr<TreeNode>;

  TreeNode(std::string name, NodeConfig config);
  virtual ~TreeNode();

  TreeNode(const TreeNode& other) = delete;
  TreeNode& operator=(const TreeNode& other) = delete;

  // Ticks the node and records the status it returns.
  virtual BT::NodeStatus executeTick();

  // Stops a running node and leaves it IDLE.
  void haltNode();

  [[nodiscard]] bool isHalted() const;

  [[nodiscard]] NodeStatus status() const;

  // The name given in the XML (or the registration ID).
  [[nodiscard]] const std::string& name() const;

  [[nodiscard]] const std::string& fullPath() const;

  [[nodiscard]] const std::string& registrationName() const;

  // Blocks until the status is not IDLE.
  BT::NodeStatus waitValidStatus();

  virtual NodeType type() const = 0;

  using StatusChangeSignal = Signal<TimePoint, const TreeNode&, NodeStatus, NodeStatus>;
  using StatusChangeSubscriber = StatusChangeSignal::Subscriber;
  using StatusChangeCallback = StatusChangeSignal::CallableFunction;

  // The callback runs on the thread that changes the status, for as long as
  // the returned handle is kept.
  [[nodiscard]] StatusChangeSubscriber subscribeToStatusChange(StatusChangeCallback callback);

  [[nodiscard]] uint16_t UID() const;

  [[nodiscard]] const NodeConfig& config() const;

  // Reads an input port: a literal from the XML converted from text, or the
  // blackboard entry that a "{key}" names.
  template <typename T>
  Result getInput(const std::string& key, T& destination) const;

  template <typename T>
  [[nodiscard]] Expected<Timestamp> getInputStamped(const std::string& key, T& destination) const;

  template <typename T>
  [[nodiscard]] Expected<T> getInput(const std::string& key) const
  {
    T out{};
    auto res = getInput(key, out);
    return (res) ? Expected<T>(out) : nonstd::make_unexpected(res.error());
  }

  // Writes an output port into the blackboard entry that its "{key}" names.
  template <typename T>
  Result setOutput(const std::string& key, const T& value);

  [[nodiscard]] static StringView stripBlackboardPointer(StringView str);

  [[nodiscard]] static bool isBlackboardPointer(StringView str,
                                                StringView* stripped_pointer = nullptr);

  // The blackboard key a port refers to ("{key}", "{=}" or "=" for the port's
  // own name); an error when the value is a literal.
  [[nodiscard]] static Expected<StringView> getRemappedKey(StringView port_name,
                                                           StringView remapped_port);

  // Asks the tree to tick again now instead of finishing its sleep.
  void emitWakeUpSignal();

  [[nodiscard]] bool requiresWakeUp() const;

  template <class DerivedT, typename... ExtraArgs>
  static std::unique_ptr<TreeNode> Instantiate(const std::string& name, const NodeConfig& config,
                                               ExtraArgs... args)
  {
    static_assert(hasNodeFullCtor<DerivedT, ExtraArgs...>() ||
                  hasNodeNameCtor<DerivedT, ExtraArgs...>());
    if constexpr(hasNodeFullCtor<DerivedT, ExtraArgs...>())
    {
      return std::make_unique<DerivedT>(name, config, args...);
    }
    else
    {
      auto node = std::make_unique<DerivedT>(name, args...);
      node->config() = config;
      return node;
    }
  }

protected:
  friend class BehaviorTreeFactory;
  friend class DecoratorNode;
  friend class ControlNode;
  friend class Tree;
  friend class XMLParser;

  [[nodiscard]] NodeConfig& config();

  // The work of the node; called by executeTick.
  virtual BT::NodeStatus tick() = 0;

  void resetStatus();

  void setRegistrationID(StringView ID);

  void setWakeUpInstance(std::shared_ptr<WakeUpSignal> instance);

  void setStatus(NodeStatus new_status);

private:
  void statusChanged(NodeStatus prev_status, NodeStatus new_status);

  template <typename T>
  static T parseString(const std::string& str)
  {
    if constexpr(std::is_same_v<T, std::string>)
    {
      return str;
    }
    else if constexpr(std::is_enum_v<T> && !std::is_same_v<T, NodeStatus>)
    {
      // Enumerations are written as their number.
      return static_cast<T>(convertFromString<int>(str));
    }
    else
    {
      return convertFromString<T>(str);
    }
  }

  std::string name_;
  NodeConfig config_;
  std::string registration_ID_;

  mutable std::mutex state_mutex_;
  std::condition_variable state_condition_variable_;
  // Read without the lock by every parent on every tick; the lock only pairs
  // the condition variable with waitValidStatus.
  std::atomic<NodeStatus> status_{ NodeStatus::IDLE };
  StatusChangeSignal state_change_signal_;
  std::shared_ptr<WakeUpSignal> wake_up_;

  // Stops the work of a running node; called through haltNode() only.
  virtual void halt() = 0;
};

//------------------------------------------------------------------------

template <typename T>
inline Expected<Timestamp> TreeNode::getInputStamped(const std::string& key, T& destination) const
{
  std::string port_value_str;

  auto input_port_it = config().input_ports.find(key);
  if(input_port_it != config().input_ports.end())
  {
    port_value_str = input_port_it->second;
  }
  else if(!config().manifest)
  {
    return nonstd::make_unexpected(StrCat("getInput() of node '", fullPath(),
                                          "' failed because the manifest is nullptr and the "
                                          "key: [",
                                          key, "] is missing"));
  }
  else
  {
    auto port_manifest_it = config().manifest->ports.find(key);
    if(port_manifest_it == config().manifest->ports.end())
    {
      return nonstd::make_unexpected(StrCat("getInput() of node '", fullPath(),
                                            "' failed because the manifest doesn't contain "
                                            "the key: [",
                                            key, "]"));
    }
    const auto& port_info = port_manifest_it->second;
    if(port_info.defaultValue().empty())
    {
      return nonstd::make_unexpected(StrCat("getInput() of node '", fullPath(),
                                            "' failed because nor the manifest or the XML "
                                            "contain the key: [",
                                            key, "]"));
    }
    if(port_info.defaultValue().isString())
    {
      port_value_str = port_info.defaultValue().cast<std::string>();
    }
    else
    {
      try
      {
        if constexpr(std::is_same_v<T, Any>)
        {
          destination = port_info.defaultValue();
        }
        else
        {
          destination = port_info.defaultValue().cast<T>();
        }
      }
      catch(std::exception& ex)
      {
        return nonstd::make_unexpected(StrCat("getInput(): ", ex.what()));
      }
      return Timestamp{};
    }
  }

  auto blackboard_ptr = getRemappedKey(key, port_value_str);
  try
  {
    if(!blackboard_ptr)
    {
      // A literal: the text of the XML attribute.
      try
      {
        if constexpr(std::is_same_v<T, Any>)
        {
          destination = Any(port_value_str);
        }
        else
        {
          destination = parseString<T>(port_value_str);
        }
      }
      catch(std::exception& ex)
      {
        return nonstd::make_unexpected(StrCat("getInput(): ", ex.what()));
      }
      return Timestamp{};
    }
    const auto& blackboard_key = blackboard_ptr.value();

    if(!config().blackboard)
    {
      return nonstd::make_unexpected("getInput(): trying to access an invalid Blackboard");
    }

    if(auto entry = config().blackboard->getEntry(std::string(blackboard_key)))
    {
      std::unique_lock lk(entry->entry_mutex);
      auto& any_value = entry->value;

      if constexpr(std::is_same_v<T, Any>)
      {
        destination = any_value;
        return Timestamp{ entry->sequence_id, entry->stamp };
      }
      else
      {
        if(!any_value.empty())
        {
          if(!std::is_same_v<T, std::string> && any_value.isString())
          {
            destination = parseString<T>(any_value.cast<std::string>());
          }
          else
          {
            destination = any_value.cast<T>();
          }
          return Timestamp{ entry->sequence_id, entry->stamp };
        }
      }
    }

    return nonstd::make_unexpected(
        StrCat("getInput() failed because it was unable to find the "
               "key [",
               key, "] remapped to [", blackboard_key, "]"));
  }
  catch(std::exception& err)
  {
    return nonstd::make_unexpected(err.what());
  }
}

template <typename T>
inline Result TreeNode::getInput(const std::string& key, T& destination) const
{
  auto res = getInputStamped(key, destination);
  if(!res)
  {
    return nonstd::make_unexpected(res.error());
  }
  return {};
}

template <typename T>
inline Result TreeNode::setOutput(const std::string& key, const T& value)
{
  if(!config().blackboard)
  {
    return nonstd::make_unexpected(
        "setOutput() failed: trying to access a "
        "Blackboard(BB) entry, but BB is invalid");
  }

  auto remap_it = config().output_ports.find(key);
  if(remap_it == config().output_ports.end())
  {
    return nonstd::make_unexpected(
        StrCat("setOutput() failed: "
               "NodeConfig::output_ports "
               "does not contain the key: [",
               key, "]"));
  }
  StringView remapped_key = remap_it->second;
  if(remapped_key == "{=}" || remapped_key == "=")
  {
    config().blackboard->set(static_cast<std::string>(key), value);
    return {};
  }

  if(!isBlackboardPointer(remapped_key))
  {
    return nonstd::make_unexpected("setOutput requires a blackboard pointer. Use {}");
  }

  if constexpr(std::is_same_v<BT::Any, T>)
  {
    if(config().manifest->ports.at(key).type() != typeid(BT::Any))
    {
      throw LogicError(
          "setOutput<Any> is not allowed, unless the port "
          "was declared using OutputPort<Any>");
    }
  }

  remapped_key = stripBlackboardPointer(remapped_key);
  config().blackboard->set(static_cast<std::string>(remapped_key), value);
  return {};
}

}  // namespace BT
