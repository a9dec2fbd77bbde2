// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Ticking until done: the sleep between ticks, the wake-up signal that cuts
// it short, and the nodes that wait for time to pass.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_nodes_fixture.h"

namespace
{

using BT::NodeStatus;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// RUNNING for "count" ticks, then SUCCESS; counts its ticks in "ticks".
class RunningForTicks : public BT::StatefulActionNode
{
public:
  RunningForTicks(const std::string& name, const BT::NodeConfig& config)
    : StatefulActionNode(name, config)
  {}

  // A missing or non-integer count makes the value() call in onStart throw, so each use of this
  // node in the XML has to set it.
  static BT::PortsList providedPorts()
  {
    return { BT::InputPort<int>("count") };
  }

  // Reloads the counter on each fresh start, which lets a finished node run again, and already
  // takes the first step: count='3' makes four ticks, three RUNNING and one SUCCESS.
  NodeStatus onStart() override
  {
    left_ = getInput<int>("count").value();
    return step();
  }

  NodeStatus onRunning() override
  {
    return step();
  }

  void onHalted() override
  {
    halted_ = true;
  }

  bool halted_ = false;

private:
  NodeStatus step()
  {
    // The total lives on the blackboard, so it adds up over repeated runs of the tree. It stays 0
    // here when the entry does not exist yet.
    int ticks = 0;
    (void)config().blackboard->get("ticks", ticks);
    config().blackboard->set("ticks", ticks + 1);
    // The comparison sees the value before the decrement: 3, 2 and 1 give RUNNING, 0 gives SUCCESS
    // and leaves -1 behind until onStart reloads it.
    return (left_-- > 0) ? NodeStatus::RUNNING : NodeStatus::SUCCESS;
  }

  int left_ = 0;
};

// RUNNING until another thread sets `done`.
std::atomic_bool g_done{ false };

// The first tick returns RUNNING without looking at the flag, so success takes at least two ticks
// and the tree has to sleep in between.
class WaitForFlag : public BT::StatefulActionNode
{
public:
  WaitForFlag(const std::string& name, const BT::NodeConfig& config)
    : StatefulActionNode(name, config)
  {}

  static BT::PortsList providedPorts()
  {
    return {};
  }

  NodeStatus onStart() override
  {
    return NodeStatus::RUNNING;
  }

  NodeStatus onRunning() override
  {
    return g_done ? NodeStatus::SUCCESS : NodeStatus::RUNNING;
  }

  void onHalted() override {}
};

class TickWhileRunning : public ::testing::Test
{
protected:
  // The XML refers to nodes by these names, so they have to be registered before build() parses a
  // tree.
  TickWhileRunning()
  {
    factory_.registerNodeType<RunningForTicks>("RunningForTicks");
    factory_.registerNodeType<WaitForFlag>("WaitForFlag");
    bt_test::registerTestNodes(factory_);
  }

  // Trees built in one test share bb_, through which the test reads what the nodes wrote.
  BT::Tree build(const std::string& body)
  {
    return factory_.createTreeFromText(bt_test::treeXML(body), bb_);
  }

  static long long elapsedMs(Clock::time_point start)
  {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  }

  BT::BehaviorTreeFactory factory_;
  BT::Blackboard::Ptr bb_ = BT::Blackboard::create();
};

TEST_F(TickWhileRunning, SleepsBetweenTicksAndLeavesTheRootIdle)
{
  auto tree = build("<Sequence><RunningForTicks count='3'/></Sequence>");
  const auto start = Clock::now();
  EXPECT_EQ(tree.tickWhileRunning(milliseconds(20)), NodeStatus::SUCCESS);
  // Three RUNNING ticks, each followed by a sleep of 20 ms.
  EXPECT_GE(elapsedMs(start), 55);
  EXPECT_EQ(bb_->get<int>("ticks"), 4);
  // A completed run resets the root, which is why the next call goes through onStart again.
  EXPECT_EQ(tree.rootNode()->status(), NodeStatus::IDLE);

  // The same tree runs again from the start.
  EXPECT_EQ(tree.tickWhileRunning(milliseconds(1)), NodeStatus::SUCCESS);
  // Four ticks from each run, added up on the shared blackboard.
  EXPECT_EQ(bb_->get<int>("ticks"), 8);
}

TEST_F(TickWhileRunning, WakeUpSignalCutsTheSleepShort)
{
  // The flag is global to the process, so it is cleared before the tree can tick.
  g_done = false;
  auto tree = build("<WaitForFlag/>");
  auto* node = tree.rootNode();
  std::thread helper([node] {
    std::this_thread::sleep_for(milliseconds(50));
    // The flag has to be set before the signal: a tick woken earlier would return RUNNING and
    // sleep for another minute.
    g_done = true;
    node->emitWakeUpSignal();
  });
  const auto start = Clock::now();
  // Without the signal this would sleep for a minute.
  EXPECT_EQ(tree.tickWhileRunning(std::chrono::seconds(60)), NodeStatus::SUCCESS);
  // Joined while the tree still exists, since the helper uses a raw pointer to its root.
  helper.join();
  EXPECT_LT(elapsedMs(start), 30000);
}

TEST_F(TickWhileRunning, SleepNodeWakesTheTreeWhenItsTimeIsOver)
{
  auto tree = build("<Sequence><Sleep msec='50'/><Count name='after'/></Sequence>");
  const auto start = Clock::now();
  EXPECT_EQ(tree.tickWhileRunning(std::chrono::seconds(60)), NodeStatus::SUCCESS);
  const auto elapsed = elapsedMs(start);
  EXPECT_GE(elapsed, 45);
  // Half the tick interval: staying below it shows that the node, not the interval, ended the
  // sleep.
  EXPECT_LT(elapsed, 30000);
  EXPECT_EQ(bt_test::counter(bb_, "after"), 1);
}

TEST_F(TickWhileRunning, DelayWaitsBeforeTickingItsChild)
{
  auto tree = build("<Delay delay_msec='40'><Count name='a'/></Delay>");
  const auto start = Clock::now();
  // The clock started before this tick, which begins the delay and leaves the child unticked.
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  EXPECT_EQ(bt_test::counter(bb_, "a"), 0);
  EXPECT_EQ(tree.tickWhileRunning(std::chrono::seconds(60)), NodeStatus::SUCCESS);
  EXPECT_GE(elapsedMs(start), 35);
  EXPECT_EQ(bt_test::counter(bb_, "a"), 1);
}

TEST_F(TickWhileRunning, TimeoutHaltsAChildThatRunsTooLong)
{
  auto tree = build("<Timeout msec='40'><Scripted name='slow' statuses='R'/></Timeout>");
  const auto start = Clock::now();
  EXPECT_EQ(tree.tickWhileRunning(std::chrono::seconds(60)), NodeStatus::FAILURE);
  EXPECT_GE(elapsedMs(start), 35);
  EXPECT_EQ(bt_test::counter(bb_, "halts_slow"), 1);

  // Here the child finishes long before its limit, so its own SUCCESS comes through.
  auto quick = build("<Timeout msec='5000'><Scripted statuses='R;S'/></Timeout>");
  EXPECT_EQ(quick.tickWhileRunning(milliseconds(1)), NodeStatus::SUCCESS);
}

TEST_F(TickWhileRunning, TickExactlyOnceIgnoresTheWakeUpRequest)
{
  auto tree = build("<Repeat num_cycles='3'><Count name='a'/></Repeat>");
  // Repeat asks to be woken up between cycles: tickOnce honours it at once.
  EXPECT_EQ(tree.tickExactlyOnce(), NodeStatus::RUNNING);
  EXPECT_EQ(bt_test::counter(bb_, "a"), 1);
  // This one call runs the second and third cycles, taking the counter from 1 to 3.
  EXPECT_EQ(tree.tickOnce(), NodeStatus::SUCCESS);
  EXPECT_EQ(bt_test::counter(bb_, "a"), 3);
}

TEST_F(TickWhileRunning, HaltTreeCallsOnHaltedOfTheRunningAction)
{
  auto tree = build("<Sequence><RunningForTicks count='100'/></Sequence>");
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  // Index 0 is the Sequence and index 1 its child. A count of 100 keeps the action running after a
  // single tick.
  auto* action = dynamic_cast<RunningForTicks*>(tree.subtrees[0]->nodes[1].get());
  ASSERT_NE(action, nullptr);
  tree.haltTree();
  EXPECT_TRUE(action->halted_);
  EXPECT_EQ(action->status(), NodeStatus::IDLE);
}

}  // namespace
