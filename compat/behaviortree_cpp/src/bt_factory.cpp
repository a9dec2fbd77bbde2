// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/bt_factory.h"

#include <iostream>

#include "behaviortree_cpp/xml_parsing.h"
#include "shared_library.h"

namespace BT
{

// Registers node types by ID, loads trees through an XML parser, and runs the finished trees. The
// factory keeps a builder and a manifest for each ID; the parser turns XML into a Tree, and
// instantiateTreeNode() creates a node from its registered builder. A Tree owns its subtrees with
// their nodes and hands them one shared wake-up signal before the first tick. All tick variants
// end in tickRoot(), where that signal can trigger another tick or shorten a sleep. Halting
// happens before a tree is destroyed or overwritten.
struct BehaviorTreeFactory::PImpl
{
  // Has the same keys as manifests: registration and removal change both maps together.
  std::unordered_map<std::string, NodeBuilder> builders;
  std::unordered_map<std::string, TreeNodeManifest> manifests;
  // IDs registered by the constructor, which unregisterBuilder() refuses to remove.
  std::set<std::string> builtin_IDs;
  // Is given the factory it works for, so every move of the factory must be followed by
  // setFactory().
  std::unique_ptr<XMLParser> parser;
};

BehaviorTreeFactory::BehaviorTreeFactory() : _p(new PImpl)
{
  _p->parser = std::make_unique<XMLParser>(*this);

  registerNodeType<FallbackNode>("Fallback");
  // One class can serve several IDs, here told apart by the extra argument. That is why a node is
  // told its ID separately in instantiateTreeNode().
  registerNodeType<FallbackNode>("AsyncFallback", true);
  registerNodeType<SequenceNode>("Sequence");
  registerNodeType<SequenceNode>("AsyncSequence", true);
  registerNodeType<SequenceWithMemory>("SequenceWithMemory");
  registerNodeType<ParallelNode>("Parallel");
  registerNodeType<ReactiveSequence>("ReactiveSequence");
  registerNodeType<ReactiveFallback>("ReactiveFallback");
  registerNodeType<IfThenElseNode>("IfThenElse");

  registerNodeType<InverterNode>("Inverter");
  registerNodeType<RetryNode>("RetryUntilSuccessful");
  registerNodeType<KeepRunningUntilFailureNode>("KeepRunningUntilFailure");
  registerNodeType<RepeatNode>("Repeat");
  registerNodeType<TimeoutNode>("Timeout");
  registerNodeType<DelayNode>("Delay");
  registerNodeType<ForceSuccessNode>("ForceSuccess");
  registerNodeType<ForceFailureNode>("ForceFailure");

  registerNodeType<AlwaysSuccessNode>("AlwaysSuccess");
  registerNodeType<AlwaysFailureNode>("AlwaysFailure");
  registerNodeType<SetBlackboardNode>("SetBlackboard");
  registerNodeType<SleepNode>("Sleep");

  registerBuilder(CreateManifest<SubTreeNode>("SubTree"), CreateBuilder<SubTreeNode>());

  // Must come after the last registration above: an ID added later would not count as built in and
  // could be removed.
  for(const auto& [id, manifest] : _p->manifests)
  {
    _p->builtin_IDs.insert(id);
  }
}

BehaviorTreeFactory::~BehaviorTreeFactory() = default;

// The parser moves along with the private data and would otherwise still refer to the old factory.
// The moved-from factory has no data left and may only be destroyed or assigned to.
BehaviorTreeFactory::BehaviorTreeFactory(BehaviorTreeFactory&& other) noexcept
  : _p(std::move(other._p))
{
  _p->parser->setFactory(*this);
}

BehaviorTreeFactory& BehaviorTreeFactory::operator=(BehaviorTreeFactory&& other) noexcept
{
  _p = std::move(other._p);
  _p->parser->setFactory(*this);
  return *this;
}

// Returns false for an unknown ID but throws for a built-in one. Nodes already created are not
// touched.
bool BehaviorTreeFactory::unregisterBuilder(const std::string& ID)
{
  if(builtinNodes().count(ID))
  {
    throw LogicError("You can not remove the builtin registration ID [", ID, "]");
  }
  auto it = _p->builders.find(ID);
  if(it == _p->builders.end())
  {
    return false;
  }
  _p->builders.erase(ID);
  _p->manifests.erase(ID);
  return true;
}

void BehaviorTreeFactory::registerBuilder(const TreeNodeManifest& manifest,
                                          const NodeBuilder& builder)
{
  // Checked before either map changes, so a duplicate leaves the first registration intact. To
  // replace a builder, unregister its ID first.
  if(_p->builders.count(manifest.registration_ID))
  {
    throw BehaviorTreeException("ID [", manifest.registration_ID, "] already registered");
  }
  _p->builders.insert({ manifest.registration_ID, builder });
  _p->manifests.insert({ manifest.registration_ID, manifest });
}

void BehaviorTreeFactory::registerSimpleCondition(
    const std::string& ID, const SimpleConditionNode::TickFunctor& tick_functor, PortsList ports)
{
  // The functor is captured by value because the builder stays in the map long after this call has
  // returned.
  NodeBuilder builder = [tick_functor](const std::string& name, const NodeConfig& config) {
    return std::make_unique<SimpleConditionNode>(name, tick_functor, config);
  };
  registerBuilder({ NodeType::CONDITION, ID, std::move(ports), {} }, builder);
}

void BehaviorTreeFactory::registerSimpleAction(const std::string& ID,
                                               const SimpleActionNode::TickFunctor& tick_functor,
                                               PortsList ports)
{
  NodeBuilder builder = [tick_functor](const std::string& name, const NodeConfig& config) {
    return std::make_unique<SimpleActionNode>(name, tick_functor, config);
  };
  registerBuilder({ NodeType::ACTION, ID, std::move(ports), {} }, builder);
}

void BehaviorTreeFactory::registerSimpleDecorator(
    const std::string& ID, const SimpleDecoratorNode::TickFunctor& tick_functor, PortsList ports)
{
  NodeBuilder builder = [tick_functor](const std::string& name, const NodeConfig& config) {
    return std::make_unique<SimpleDecoratorNode>(name, tick_functor, config);
  };
  registerBuilder({ NodeType::DECORATOR, ID, std::move(ports), {} }, builder);
}

// The library registers its own nodes: its entry function is called with this factory. If the
// symbol is missing, a message is printed and nothing is registered, but no exception tells the
// caller.
void BehaviorTreeFactory::registerFromPlugin(const std::string& file_path)
{
  SharedLibrary loader;
  loader.load(file_path);
  using Func = void (*)(BehaviorTreeFactory&);
  if(loader.hasSymbol(PLUGIN_SYMBOL))
  {
    auto func = reinterpret_cast<Func>(loader.getSymbol(PLUGIN_SYMBOL));
    func(*this);
  }
  else
  {
    std::cout << "ERROR loading library [" << file_path << "]: can't find symbol [" << PLUGIN_SYMBOL
              << "]" << std::endl;
  }
}

void BehaviorTreeFactory::registerBehaviorTreeFromFile(const std::filesystem::path& filename)
{
  _p->parser->loadFromFile(filename);
}

void BehaviorTreeFactory::registerBehaviorTreeFromText(const std::string& xml_text)
{
  _p->parser->loadFromText(xml_text);
}

std::vector<std::string> BehaviorTreeFactory::registeredBehaviorTrees() const
{
  return _p->parser->registeredBehaviorTrees();
}

void BehaviorTreeFactory::clearRegisteredBehaviorTrees()
{
  _p->parser->clearInternalState();
}

std::unique_ptr<TreeNode> BehaviorTreeFactory::instantiateTreeNode(const std::string& name,
                                                                   const std::string& ID,
                                                                   const NodeConfig& config) const
{
  auto it = _p->builders.find(ID);
  if(it == _p->builders.end())
  {
    throw RuntimeError("BehaviorTreeFactory: ID [", ID, "] not registered");
  }
  std::unique_ptr<TreeNode> node = it->second(name, config);
  // Set only after construction, so the node's constructor cannot rely on its registration ID.
  node->setRegistrationID(ID);
  return node;
}

// A reference to the live map, not a snapshot: later registrations show up in it, and registering
// while iterating over it can invalidate the iterators.
const std::unordered_map<std::string, NodeBuilder>& BehaviorTreeFactory::builders() const
{
  return _p->builders;
}

const std::unordered_map<std::string, TreeNodeManifest>& BehaviorTreeFactory::manifests() const
{
  return _p->manifests;
}

const std::set<std::string>& BehaviorTreeFactory::builtinNodes() const
{
  return _p->builtin_IDs;
}

Tree BehaviorTreeFactory::createTreeFromText(const std::string& text, Blackboard::Ptr blackboard)
{
  // The text is loaded by a separate parser, so trees registered earlier are not available to it;
  // the warning points this out.
  if(!_p->parser->registeredBehaviorTrees().empty())
  {
    std::cout << "WARNING: You executed BehaviorTreeFactory::createTreeFromText "
                 "after registerBehaviorTreeFrom[File/Text].\n"
                 "This is NOT, probably, what you want to do.\n"
                 "You should probably use BehaviorTreeFactory::createTree, instead"
              << std::endl;
  }
  // A temporary parser keeps the trees of this text out of the factory's registered ones, while
  // the node types still come from this factory.
  XMLParser parser(*this);
  parser.loadFromText(text);
  // Without a name, the parser picks the main tree itself.
  return parser.instantiateTree(blackboard);
}

Tree BehaviorTreeFactory::createTreeFromFile(const std::filesystem::path& file_path,
                                             Blackboard::Ptr blackboard)
{
  if(!_p->parser->registeredBehaviorTrees().empty())
  {
    std::cout << "WARNING: You executed BehaviorTreeFactory::createTreeFromFile "
                 "after registerBehaviorTreeFrom[File/Text].\n"
                 "This is NOT, probably, what you want to do.\n"
                 "You should probably use BehaviorTreeFactory::createTree, instead"
              << std::endl;
  }
  // Same approach as createTreeFromText(): the file's trees are gone from memory as definitions
  // once the result is built.
  XMLParser parser(*this);
  parser.loadFromFile(file_path);
  return parser.instantiateTree(blackboard);
}

Tree BehaviorTreeFactory::createTree(const std::string& tree_name, Blackboard::Ptr blackboard)
{
  // Uses the factory's own parser, so the tree must have been registered before. An empty name
  // leaves the choice to the parser.
  return _p->parser->instantiateTree(blackboard, tree_name);
}

//------------------------------------------------------------------------

Tree::Tree() = default;

Tree::Tree(Tree&& other)
  : subtrees(std::move(other.subtrees)),
    manifests(std::move(other.manifests)),
    wake_up_(std::move(other.wake_up_)),
    uid_counter_(other.uid_counter_)
{
  // With no subtrees left, rootNode() of the source is null and its destructor halts nothing. The
  // nodes keep their signal, which moves along with them.
  other.subtrees.clear();
}

Tree& Tree::operator=(Tree&& other)
{
  if(this != &other)
  {
    // The old nodes are destroyed by the assignments below, so they are halted while they still
    // exist. The self-assignment check matters because the last step would otherwise empty this
    // very tree.
    haltTree();
    subtrees = std::move(other.subtrees);
    manifests = std::move(other.manifests);
    wake_up_ = std::move(other.wake_up_);
    uid_counter_ = other.uid_counter_;
    other.subtrees.clear();
  }
  return *this;
}

Tree::~Tree()
{
  haltTree();
}

// All nodes must share the one signal that this tree waits on. tickRoot() and sleep() call this
// when no signal exists yet; a node added afterwards would not have it.
void Tree::initialize()
{
  wake_up_ = std::make_shared<WakeUpSignal>();
  for(auto& subtree : subtrees)
  {
    for(auto& node : subtree->nodes)
    {
      node->setWakeUpInstance(wake_up_);
    }
  }
}

void Tree::haltTree()
{
  TreeNode* root = rootNode();
  if(!root)
  {
    return;
  }
  // The root goes first so that halting can run down the tree in its normal order. The loop then
  // halts only what is still RUNNING and resets the status of every node.
  root->haltNode();
  // Every node, in case one of them did not propagate its halt.
  for(auto& subtree : subtrees)
  {
    for(auto& node : subtree->nodes)
    {
      if(node->status() == NodeStatus::RUNNING)
      {
        node->haltNode();
      }
      node->resetStatus();
    }
  }
}

// Relies on order: the first node of the first subtree is the root. An empty or moved-from tree
// gives nullptr.
TreeNode* Tree::rootNode() const
{
  if(subtrees.empty() || subtrees.front()->nodes.empty())
  {
    return nullptr;
  }
  return subtrees.front()->nodes.front().get();
}

void Tree::sleep(std::chrono::system_clock::duration timeout)
{
  if(!wake_up_)
  {
    initialize();
  }
  // Returns early when a node emits the signal. Signal and timeout are not told apart here, as the
  // caller ticks again in both cases.
  wake_up_->waitFor(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
}

// Skips the check for the wake-up signal after the tick, so a pending signal stays set for a later
// call.
NodeStatus Tree::tickExactlyOnce()
{
  return tickRoot(EXACTLY_ONCE, std::chrono::milliseconds(0));
}

NodeStatus Tree::tickOnce()
{
  return tickRoot(ONCE_UNLESS_WOKEN_UP, std::chrono::milliseconds(0));
}

NodeStatus Tree::tickWhileRunning(std::chrono::milliseconds sleep_time)
{
  return tickRoot(WHILE_RUNNING, sleep_time);
}

// With WHILE_RUNNING and ticks that give RUNNING, RUNNING, SUCCESS, and no signal, the loop sleeps
// twice and returns SUCCESS after the third tick. The other options leave after the first pass
// unless the status is IDLE. A tree without a root throws.
NodeStatus Tree::tickRoot(TickOption opt, std::chrono::milliseconds sleep_time)
{
  if(!wake_up_)
  {
    initialize();
  }
  TreeNode* root = rootNode();
  if(!root)
  {
    throw RuntimeError("Empty Tree");
  }

  NodeStatus status = NodeStatus::IDLE;
  // Starting from IDLE guarantees at least one tick.
  while(status == NodeStatus::IDLE || (opt == WHILE_RUNNING && status == NodeStatus::RUNNING))
  {
    status = root->executeTick();

    // A node that asked to be woken up is ticked again at once.
    while(opt != EXACTLY_ONCE && status == NodeStatus::RUNNING &&
          wake_up_->waitFor(std::chrono::milliseconds(0)))
    {
      // The zero timeout only polls the signal, and waitFor() consumes it, so each further tick
      // here needs a new signal.
      status = root->executeTick();
    }

    if(isStatusCompleted(status))
    {
      // Prepares the root for the next run; the local copy still carries the result to the caller.
      root->resetStatus();
    }
    if(opt == WHILE_RUNNING && status == NodeStatus::RUNNING)
    {
      // Sleeps only while the tree is unfinished. A signal ends the sleep early, and the outer
      // loop then ticks again.
      sleep(sleep_time);
    }
    if(status == NodeStatus::SKIPPED)
    {
      break;
    }
  }
  return status;
}

// Gives a null pointer for a tree without subtrees, including one that has been moved from.
Blackboard::Ptr Tree::rootBlackboard()
{
  if(subtrees.empty())
  {
    return {};
  }
  return subtrees.front()->blackboard;
}

// Visits subtree by subtree in stored order, so the root node comes first. The visitor must not
// add or remove nodes or subtrees, as that could invalidate the loops.
void Tree::applyVisitor(const std::function<void(const TreeNode*)>& visitor)
{
  for(const auto& subtree : subtrees)
  {
    for(const auto& node : subtree->nodes)
    {
      visitor(node.get());
    }
  }
}

void Tree::applyVisitor(const std::function<void(TreeNode*)>& visitor)
{
  for(const auto& subtree : subtrees)
  {
    for(const auto& node : subtree->nodes)
    {
      visitor(node.get());
    }
  }
}

uint16_t Tree::getUID()
{
  // Incremented before it is returned, so the counter holds the last number given out. Moving a
  // tree carries the counter over, and numbering continues without repeating the IDs of existing
  // nodes.
  return ++uid_counter_;
}

}  // namespace BT
