// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A tree file as the node loads it: parsed and built with the sample
// plug-in's node types registered, then ticked a few times and halted, so
// hostile port values reach the nodes' conversions too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "behaviortree_cpp/bt_factory.h"
#include "behaviortree_cpp/exceptions.h"

namespace
{

BT::BehaviorTreeFactory & Factory()
{
  static BT::BehaviorTreeFactory factory;
  return factory;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // The sample nodes log every motion; the fuzzer's throughput is in the parser.
  setenv("SPDLOG_LEVEL", "critical", 1);
  Factory().registerFromPlugin(SAMPLE_NODES_LIBRARY);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);
  try {
    BT::Tree tree = Factory().createTreeFromText(text, BT::Blackboard::create());
    for (int tick = 0; tick < 3; ++tick) {
      if (tree.tickOnce() != BT::NodeStatus::RUNNING) {
        break;
      }
    }
    tree.haltTree();
  } catch (const BT::BehaviorTreeException &) {
  }
  return 0;
}
