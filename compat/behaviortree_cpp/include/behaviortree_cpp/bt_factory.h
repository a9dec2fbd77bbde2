// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The factory that knows every node type, loads plug-ins and XML trees, and
// builds trees; and the Tree it builds, which owns the nodes and ticks them.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "behaviortree_cpp/behavior_tree.h"

namespace BT
{

// Creates one node, given its instance name and configuration.
using NodeBuilder = std::function<std::unique_ptr<TreeNode>(const std::string&, const NodeConfig&)>;

template <typename T, typename... Args>
inline NodeBuilder CreateBuilder(Args... args)
{
  return [=](const std::string& name, const NodeConfig& config) {
    return TreeNode::Instantiate<T, Args...>(name, config, args...);
  };
}

template <typename T>
inline TreeNodeManifest CreateManifest(const std::string& ID,
                                       PortsList portlist = getProvidedPorts<T>())
{
  if constexpr(std::is_base_of_v<SubTreeNode, T>)
  {
    return { NodeType::SUBTREE, ID, portlist, {} };
  }
  else if constexpr(std::is_base_of_v<ActionNodeBase, T>)
  {
    return { NodeType::ACTION, ID, portlist, {} };
  }
  else if constexpr(std::is_base_of_v<ConditionNode, T>)
  {
    return { NodeType::CONDITION, ID, portlist, {} };
  }
  else if constexpr(std::is_base_of_v<DecoratorNode, T>)
  {
    return { NodeType::DECORATOR, ID, portlist, {} };
  }
  else if constexpr(std::is_base_of_v<ControlNode, T>)
  {
    return { NodeType::CONTROL, ID, portlist, {} };
  }
  else
  {
    return { NodeType::UNDEFINED, ID, portlist, {} };
  }
}

#ifdef BT_PLUGIN_EXPORT
#define BTCPP_EXPORT extern "C" __attribute__((visibility("default")))
#else
// Compiled into the program itself: not exported.
#define BTCPP_EXPORT static
#endif

// Defines the entry point of a plug-in library. Compile plug-ins with
// BT_PLUGIN_EXPORT defined (target_compile_definitions(lib PRIVATE BT_PLUGIN_EXPORT)).
#define BT_REGISTER_NODES(factory) \
  BTCPP_EXPORT void BT_RegisterNodesFromPlugin(BT::BehaviorTreeFactory& factory)

constexpr const char* PLUGIN_SYMBOL = "BT_RegisterNodesFromPlugin";

// A tree built by the factory. It owns its nodes (one list per subtree) and
// is movable, not copyable.
class Tree
{
public:
  // A subtree instance with the blackboard its nodes share.
  struct Subtree
  {
    using Ptr = std::shared_ptr<Subtree>;
    std::vector<TreeNode::Ptr> nodes;
    Blackboard::Ptr blackboard;
    std::string instance_name;
    std::string tree_ID;
  };

  std::vector<Subtree::Ptr> subtrees;
  std::unordered_map<std::string, TreeNodeManifest> manifests;

  Tree();

  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  Tree(Tree&& other);
  Tree& operator=(Tree&& other);

  ~Tree();

  // Gives every node the wake-up signal of this tree.
  void initialize();

  void haltTree();

  [[nodiscard]] TreeNode* rootNode() const;

  // Sleeps for `timeout` unless a node emits its wake-up signal first.
  void sleep(std::chrono::system_clock::duration timeout);

  // One tick of the root, even if a node asked to be woken up.
  NodeStatus tickExactlyOnce();

  // One tick, repeated at once while a node asked to be woken up.
  NodeStatus tickOnce();

  // Ticks until the root is no longer RUNNING, sleeping between ticks; the
  // finished root is left IDLE.
  NodeStatus tickWhileRunning(std::chrono::milliseconds sleep_time = std::chrono::milliseconds(10));

  [[nodiscard]] Blackboard::Ptr rootBlackboard();

  void applyVisitor(const std::function<void(const TreeNode*)>& visitor);

  void applyVisitor(const std::function<void(TreeNode*)>& visitor);

  [[nodiscard]] uint16_t getUID();

private:
  friend class BehaviorTreeFactory;
  friend class XMLParser;

  std::shared_ptr<WakeUpSignal> wake_up_;

  enum TickOption
  {
    EXACTLY_ONCE,
    ONCE_UNLESS_WOKEN_UP,
    WHILE_RUNNING
  };

  NodeStatus tickRoot(TickOption opt, std::chrono::milliseconds sleep_time);

  uint16_t uid_counter_ = 0;
};

class XMLParser;

class BehaviorTreeFactory
{
public:
  BehaviorTreeFactory();
  ~BehaviorTreeFactory();

  BehaviorTreeFactory(const BehaviorTreeFactory& other) = delete;
  BehaviorTreeFactory& operator=(const BehaviorTreeFactory& other) = delete;

  BehaviorTreeFactory(BehaviorTreeFactory&& other) noexcept;
  BehaviorTreeFactory& operator=(BehaviorTreeFactory&& other) noexcept;

  bool unregisterBuilder(const std::string& ID);

  // The most generic registration; the others go through it.
  void registerBuilder(const TreeNodeManifest& manifest, const NodeBuilder& builder);

  template <typename T>
  void registerBuilder(const std::string& ID, const NodeBuilder& builder)
  {
    auto manifest = CreateManifest<T>(ID);
    registerBuilder(manifest, builder);
  }

  void registerSimpleAction(const std::string& ID,
                            const SimpleActionNode::TickFunctor& tick_functor,
                            PortsList ports = {});

  void registerSimpleCondition(const std::string& ID,
                               const SimpleConditionNode::TickFunctor& tick_functor,
                               PortsList ports = {});

  void registerSimpleDecorator(const std::string& ID,
                               const SimpleDecoratorNode::TickFunctor& tick_functor,
                               PortsList ports = {});

  // Loads a shared library and calls its BT_RegisterNodesFromPlugin.
  void registerFromPlugin(const std::string& file_path);

  // Makes the trees of a file available to createTree().
  void registerBehaviorTreeFromFile(const std::filesystem::path& filename);

  void registerBehaviorTreeFromText(const std::string& xml_text);

  [[nodiscard]] std::vector<std::string> registeredBehaviorTrees() const;

  void clearRegisteredBehaviorTrees();

  [[nodiscard]] std::unique_ptr<TreeNode> instantiateTreeNode(const std::string& name,
                                                              const std::string& ID,
                                                              const NodeConfig& config) const;

  template <typename T, typename... ExtraArgs>
  void registerNodeType(const std::string& ID, const PortsList& ports, ExtraArgs... args)
  {
    static_assert(std::is_base_of_v<ActionNodeBase, T> || std::is_base_of_v<ControlNode, T> ||
                      std::is_base_of_v<DecoratorNode, T> || std::is_base_of_v<ConditionNode, T>,
                  "[registerNode]: accepts only classed derived from either ActionNodeBase, "
                  "DecoratorNode, ControlNode or ConditionNode");
    constexpr bool default_constructable =
        std::is_constructible_v<T, const std::string&, ExtraArgs...>;
    constexpr bool param_constructable =
        std::is_constructible_v<T, const std::string&, const NodeConfig&, ExtraArgs...>;
    static_assert(default_constructable || param_constructable,
                  "[registerNode]: the registered class must have at least one of these two "
                  "constructors:\n"
                  "  (const std::string&, const NodeConfig&) or (const std::string&)\n"
                  "Check also if the constructor is public!");
    registerBuilder(CreateManifest<T>(ID, ports), CreateBuilder<T>(args...));
  }

  template <typename T, typename... ExtraArgs>
  void registerNodeType(const std::string& ID, ExtraArgs... args)
  {
    registerNodeType<T>(ID, getProvidedPorts<T>(), args...);
  }

  [[nodiscard]] const std::unordered_map<std::string, NodeBuilder>& builders() const;

  [[nodiscard]] const std::unordered_map<std::string, TreeNodeManifest>& manifests() const;

  [[nodiscard]] const std::set<std::string>& builtinNodes() const;

  // Builds the main tree of an XML text (its main_tree_to_execute, or its
  // only tree) on the given blackboard.
  [[nodiscard]] Tree createTreeFromText(const std::string& text,
                                        Blackboard::Ptr blackboard = Blackboard::create());

  [[nodiscard]] Tree createTreeFromFile(const std::filesystem::path& file_path,
                                        Blackboard::Ptr blackboard = Blackboard::create());

  // Builds a tree registered with registerBehaviorTreeFromFile/Text.
  [[nodiscard]] Tree createTree(const std::string& tree_name,
                                Blackboard::Ptr blackboard = Blackboard::create());

private:
  struct PImpl;
  std::unique_ptr<PImpl> _p;
};

}  // namespace BT
