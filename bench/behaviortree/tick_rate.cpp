// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Ticks per second of a 100-node tree: a root Sequence over 9 Sequences of 10
// leaves each (half of them read an int port from the blackboard), ticked
// with tickOnce for a fixed time; once bare and once observed by a Groot2
// publisher, whose status bookkeeping runs on every status change.
//
//   bt_tick_rate [seconds per measurement, default 2] [Groot2 port, default 17190]
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

#include "behaviortree_cpp/bt_factory.h"
#include "behaviortree_cpp/loggers/groot2_publisher.h"

namespace
{

std::string hundredNodeTree()
{
  std::string xml = R"(<root BTCPP_format="4"><BehaviorTree ID="Bench"><Sequence>)";
  for (int group = 0; group < 9; group++) {
    xml += "<Sequence>";
    for (int leaf = 0; leaf < 10; leaf++) {
      xml += (leaf % 2 == 0) ? "<AlwaysSuccess/>" : "<IsBelow value=\"{counter}\" limit=\"1000\"/>";
    }
    xml += "</Sequence>";
  }
  xml += "</Sequence></BehaviorTree></root>";
  return xml;
}

double ticksPerSecond(BT::Tree & tree, double seconds)
{
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  int64_t ticks = 0;
  while (Clock::now() < end) {
    for (int i = 0; i < 100; i++) {
      if (tree.tickOnce() != BT::NodeStatus::SUCCESS) {
        std::cerr << "the benchmark tree did not succeed" << std::endl;
        std::exit(1);
      }
    }
    ticks += 100;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return ticks / elapsed;
}

}  // namespace

int main(int argc, char ** argv)
{
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const unsigned port = argc > 2 ? unsigned(std::atoi(argv[2])) : 17190;

  BT::BehaviorTreeFactory factory;
  factory.registerSimpleCondition(
    "IsBelow",
    [](BT::TreeNode & node) {
      const int value = node.getInput<int>("value").value();
      const int limit = node.getInput<int>("limit").value();
      return value < limit ? BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE;
    },
    {BT::InputPort<int>("value"), BT::InputPort<int>("limit")});

  auto blackboard = BT::Blackboard::create();
  blackboard->set("counter", 1);
  BT::Tree tree = factory.createTreeFromText(hundredNodeTree(), blackboard);

  size_t nodes = 0;
  // BehaviorTree.CPP overloads applyVisitor for const and mutable visitors: a
  // lambda would match both.
  const std::function<void(BT::TreeNode *)> count = [&nodes](BT::TreeNode *) { nodes++; };
  tree.applyVisitor(count);

  const double bare = ticksPerSecond(tree, seconds);
  std::cout << "tree of " << nodes << " nodes: " << static_cast<int64_t>(bare) << " ticks/s ("
            << 1e6 / bare << " us per tick)" << std::endl;

  BT::Groot2Publisher publisher(tree, port);
  const double observed = ticksPerSecond(tree, seconds);
  std::cout << "with Groot2Publisher on port " << port << ": " << static_cast<int64_t>(observed)
            << " ticks/s (" << 1e6 / observed << " us per tick)" << std::endl;
  // For scripts (bench/compare): `figure <name> <value>`.
  std::cout << "figure bt_ticks_per_s " << bare << "\nfigure bt_groot2_ticks_per_s " << observed
            << std::endl;
  return 0;
}
