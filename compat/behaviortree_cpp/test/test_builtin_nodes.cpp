// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The main behaviour of each built-in node, as a table of trees, the statuses
// of successive ticks and what the nodes below them did.
#include <gtest/gtest.h>

#include <map>

#include "test_nodes_fixture.h"

namespace
{

using BT::NodeStatus;
// Short names that keep the status lists in the table readable. They match the letters used in the
// statuses attribute of the Scripted nodes.
constexpr auto R = NodeStatus::RUNNING;
constexpr auto S = NodeStatus::SUCCESS;
constexpr auto F = NodeStatus::FAILURE;

// One row of the table: a tree, the root status expected from each tick, and the counters to find
// in the blackboard afterwards.
struct Case
{
  const char* what;
  // Placed between the opening and closing tags of the tree "Main". A row may close that tag
  // itself and open a second tree, as the SubTree row does.
  std::string body;
  // Its length also sets how often the tree is ticked. It needs at least one element, because the
  // loop below reads the last status.
  std::vector<NodeStatus> ticks;
  // Keys are the names of Count nodes, or "halts_" followed by the name of a Scripted node.
  // Counters not listed here are not checked.
  std::map<std::string, int> counters;
};

TEST(BuiltinNodes, TickTable)
{
  // Rows are best read in pairs. With the script 'F;S', a Sequence starts over and ticks "a"
  // twice, while SequenceWithMemory resumes at the failed child and ticks it once. With 'R;S', a
  // plain Sequence resumes as well. RetryUntilSuccessful and Repeat go through their rounds within
  // a single tick here, so three attempts still give one status. KeepRunningUntilFailure instead
  // reports RUNNING after each success of its child, so its three steps take three ticks.
  const std::vector<Case> cases = {
    { "Sequence succeeds when all children do",
      "<Sequence><Count name='a'/><Count name='b'/></Sequence>",
      { S },
      { { "a", 1 }, { "b", 1 } } },
    { "Sequence stops at a failure",
      "<Sequence><Count name='a'/><AlwaysFailure/><Count name='b'/></Sequence>",
      { F },
      { { "a", 1 }, { "b", 0 } } },
    { "Sequence resumes at the running child",
      "<Sequence><Count name='a'/><Scripted statuses='R;S'/></Sequence>",
      { R, S },
      { { "a", 1 } } },
    { "Sequence starts over after a failure",
      "<Sequence><Count name='a'/><Scripted statuses='F;S'/></Sequence>",
      { F, S },
      { { "a", 2 } } },
    { "SequenceWithMemory resumes at the failed child",
      "<SequenceWithMemory><Count name='a'/><Scripted statuses='F;S'/><Count name='b'/>"
      "</SequenceWithMemory>",
      { F, S },
      { { "a", 1 }, { "b", 1 } } },
    { "Fallback stops at a success",
      "<Fallback><AlwaysFailure/><Count name='a'/><Count name='b'/></Fallback>",
      { S },
      { { "a", 1 }, { "b", 0 } } },
    { "Fallback fails when all children fail",
      "<Fallback><AlwaysFailure/><AlwaysFailure/></Fallback>",
      { F },
      {} },
    { "ReactiveSequence ticks earlier children again",
      "<ReactiveSequence><Count name='a'/><Scripted statuses='R;R;S'/></ReactiveSequence>",
      { R, R, S },
      { { "a", 3 } } },
    { "ReactiveSequence halts the running child when a condition fails",
      "<ReactiveSequence><Scripted statuses='S;F'/><Scripted name='act' statuses='R'/>"
      "</ReactiveSequence>",
      { R, F },
      { { "halts_act", 1 } } },
    { "ReactiveFallback halts the running child when an earlier one succeeds",
      "<ReactiveFallback><Scripted statuses='F;S'/><Scripted name='act' statuses='R'/>"
      "</ReactiveFallback>",
      { R, S },
      { { "halts_act", 1 } } },
    { "Parallel succeeds at success_count and halts the others",
      "<Parallel success_count='2' failure_count='1'><Scripted statuses='R;S'/>"
      "<Scripted statuses='S'/><Scripted name='slow' statuses='R'/></Parallel>",
      { R, S },
      { { "halts_slow", 1 } } },
    { "Parallel fails at failure_count",
      "<Parallel success_count='-1' failure_count='1'><Scripted name='slow' statuses='R'/>"
      "<Scripted statuses='R;F'/></Parallel>",
      { R, F },
      { { "halts_slow", 1 } } },
    { "Parallel with defaults needs all children to succeed",
      "<Parallel><Scripted statuses='S'/><Scripted statuses='R;S'/></Parallel>",
      { R, S },
      {} },
    { "IfThenElse takes the then branch",
      "<IfThenElse><AlwaysSuccess/><Count name='then'/><Count name='else'/></IfThenElse>",
      { S },
      { { "then", 1 }, { "else", 0 } } },
    { "IfThenElse takes the else branch",
      "<IfThenElse><AlwaysFailure/><Count name='then'/><Count name='else'/></IfThenElse>",
      { S },
      { { "then", 0 }, { "else", 1 } } },
    { "IfThenElse without else fails with the condition",
      "<IfThenElse><AlwaysFailure/><Count name='then'/></IfThenElse>",
      { F },
      { { "then", 0 } } },
    { "Inverter turns success into failure", "<Inverter><AlwaysSuccess/></Inverter>", { F }, {} },
    { "Inverter turns failure into success", "<Inverter><AlwaysFailure/></Inverter>", { S }, {} },
    { "Inverter passes running", "<Inverter><Scripted statuses='R;F'/></Inverter>", { R, S }, {} },
    { "ForceSuccess", "<ForceSuccess><AlwaysFailure/></ForceSuccess>", { S }, {} },
    { "ForceFailure", "<ForceFailure><AlwaysSuccess/></ForceFailure>", { F }, {} },
    { "RetryUntilSuccessful gives up after num_attempts",
      "<RetryUntilSuccessful num_attempts='3'><Sequence><Count name='a'/><AlwaysFailure/>"
      "</Sequence></RetryUntilSuccessful>",
      { F },
      { { "a", 3 } } },
    { "RetryUntilSuccessful stops at the first success",
      "<RetryUntilSuccessful num_attempts='5'><Scripted statuses='F;F;S'/></RetryUntilSuccessful>",
      { S },
      {} },
    { "Repeat runs num_cycles times",
      "<Repeat num_cycles='3'><Count name='a'/></Repeat>",
      { S },
      { { "a", 3 } } },
    { "Repeat stops at a failure",
      "<Repeat num_cycles='3'><Sequence><Count name='a'/><AlwaysFailure/></Sequence></Repeat>",
      { F },
      { { "a", 1 } } },
    { "KeepRunningUntilFailure",
      "<KeepRunningUntilFailure><Scripted statuses='S;S;F'/></KeepRunningUntilFailure>",
      { R, R, F },
      {} },
    { "AlwaysSuccess", "<AlwaysSuccess/>", { S }, {} },
    { "AlwaysFailure", "<AlwaysFailure/>", { F }, {} },
    { "SubTree passes its child's status",
      "<SubTree ID='Other'/></BehaviorTree><BehaviorTree ID='Other'>"
      "<Sequence><Count name='a'/><Scripted statuses='R;F'/></Sequence>",
      { R, F },
      {} },
  };

  for(const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Factory and blackboard are new for each row, so counters start afresh and rows can be added
    // or moved without affecting one another.
    BT::BehaviorTreeFactory factory;
    bt_test::registerTestNodes(factory);
    auto bb = BT::Blackboard::create();
    // The main tree is named in the root element because the SubTree row adds a second tree, which
    // leaves the choice open otherwise.
    const std::string xml = R"(<root BTCPP_format="4" main_tree_to_execute="Main">)"
                            R"(<BehaviorTree ID="Main">)" +
                            c.body + "</BehaviorTree></root>";
    // Declared outside the macro so that it outlives the macro's own block. If building fails,
    // ASSERT leaves the whole test, and the rows after it do not run.
    BT::Tree tree;
    ASSERT_NO_THROW(tree = factory.createTreeFromText(xml, bb));
    std::vector<NodeStatus> statuses;
    for(size_t i = 0; i < c.ticks.size(); i++)
    {
      // tickOnce() and not tickWhileRunning(), so that a RUNNING status in between is seen and can
      // be compared.
      statuses.push_back(tree.tickOnce());
    }
    // Compares the whole list, so a failure prints the full run of statuses and not just the first
    // one that differs.
    EXPECT_EQ(statuses, c.ticks);
    for(const auto& [key, expected] : c.counters)
    {
      EXPECT_EQ(bt_test::counter(bb, key), expected) << key;
    }
    // A finished root is left IDLE for the next run.
    if(isStatusCompleted(statuses.back()))
    {
      EXPECT_EQ(tree.rootNode()->status(), NodeStatus::IDLE);
    }
  }
}

TEST(BuiltinNodes, RetryReadsAttemptsFromAnIntEntryWrittenAfterTheTreeWasBuilt)
{
  BT::BehaviorTreeFactory factory;
  bt_test::registerTestNodes(factory);
  auto bb = BT::Blackboard::create();
  // The tree is built while the key has no value yet. The number of attempts is looked up when the
  // node runs, which is what lets a program set it later.
  auto tree = factory.createTreeFromText(
      bt_test::treeXML("<RetryUntilSuccessful num_attempts='{clean_trash_retry_count}'>"
                       "<Sequence><Count name='a'/><AlwaysFailure/></Sequence>"
                       "</RetryUntilSuccessful>"),
      bb);
  // The port declared the entry as int: the program's int32 write keeps it so.
  bb->set("clean_trash_retry_count", int32_t(3));
  EXPECT_EQ(bb->getEntry("clean_trash_retry_count")->info.type(), std::type_index(typeid(int)));
  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::FAILURE);
  // Each attempt ticks the Sequence, which counts "a" before it fails, so three attempts give 3.
  EXPECT_EQ(bt_test::counter(bb, "a"), 3);

  // The next run sees the value of the next write.
  bb->set("clean_trash_retry_count", int32_t(2));
  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::FAILURE);
  // The counter is not reset between runs: 3 from the first run plus 2 from the second gives 5.
  EXPECT_EQ(bt_test::counter(bb, "a"), 5);

  // The entry is still an int, so text has to parse as a number, and "three" does not.
  EXPECT_THROW(bb->set("clean_trash_retry_count", std::string("three")), BT::RuntimeError);
}

TEST(BuiltinNodes, SetBlackboardWritesLiteralsAndCopiesEntries)
{
  BT::BehaviorTreeFactory factory;
  auto bb = BT::Blackboard::create();
  // Both entries exist before the tree runs. "typed" is an int already, which makes the literal
  // '42' arrive as the number 42, whereas 'hello' goes to a new key and can be read as a string.
  bb->set("typed", 1);
  bb->set("source", 2.5);
  auto tree = factory.createTreeFromText(
      bt_test::treeXML("<Sequence>"
                       "<SetBlackboard value='hello' output_key='text'/>"
                       "<SetBlackboard value='42' output_key='typed'/>"
                       "<SetBlackboard value='{source}' output_key='copy'/>"
                       "</Sequence>"),
      bb);
  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<std::string>("text"), "hello");
  EXPECT_EQ(bb->get<int>("typed"), 42);
  EXPECT_EQ(bb->getEntry("typed")->info.type(), std::type_index(typeid(int)));
  // The braces in value='{source}' name an entry and not a text, so the double 2.5 is copied.
  EXPECT_DOUBLE_EQ(bb->get<double>("copy"), 2.5);
}

// The script has the single status 'R', so the action is still running after the first tick and
// there is something to halt.
TEST(BuiltinNodes, HaltTreeStopsTheRunningAction)
{
  BT::BehaviorTreeFactory factory;
  bt_test::registerTestNodes(factory);
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(
      bt_test::treeXML("<Sequence><Scripted name='act' statuses='R'/></Sequence>"), bb);
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  // The halt has to pass through the Sequence to reach the action. The checks below look at both
  // ends: the action was halted exactly once and the root is IDLE again.
  tree.haltTree();
  EXPECT_EQ(bt_test::counter(bb, "halts_act"), 1);
  EXPECT_EQ(tree.rootNode()->status(), NodeStatus::IDLE);
}

}  // namespace
