// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The arm's behaviour-tree engine: loads the node types of the plug-in
// libraries, builds trees from XML files and serves their live monitoring.
#ifndef VANTRELO_ARM_BT__ARM_BT_ENGINE_HPP_
#define VANTRELO_ARM_BT__ARM_BT_ENGINE_HPP_

#include <behaviortree_cpp/bt_factory.h>
#include <behaviortree_cpp/loggers/groot2_publisher.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrelo_arm::bt
{

class ArmBTEngine
{
public:
  // Loads every plug-in library of the list, in order. A name containing '/' is a
  // path; any other name is a library name, "foo" or "libfoo.so" alike, looked up
  // as libfoo.so in the directories of LD_LIBRARY_PATH, then in <prefix>/lib of
  // every prefix of AMENT_PREFIX_PATH. A library that cannot be found, opened or
  // registered raises BT::RuntimeError naming it and the reason.
  explicit ArmBTEngine(const std::vector<std::string> & plugin_lib_names);
  virtual ~ArmBTEngine();

  ArmBTEngine(const ArmBTEngine &) = delete;
  ArmBTEngine & operator=(const ArmBTEngine &) = delete;

  // Builds the main tree of the file on `blackboard`, so the tree's nodes and the
  // caller share its entries. Build errors keep their library type; their text
  // names the file.
  BT::Tree CreateTreeFromFile(const std::string & file_path, BT::Blackboard::Ptr blackboard);

  // Serves the tree to the Groot2 monitor on `server_port` (and the port after it)
  // for the engine's life. The tree must outlive the engine. A port that cannot be
  // served raises BT::LogicError.
  void AddGrootMonitoring(BT::Tree & tree, unsigned server_port);

private:
  BT::BehaviorTreeFactory factory_;
  std::vector<std::unique_ptr<BT::Groot2Publisher>> groot_publishers_;
};

}  // namespace vantrelo_arm::bt

#endif  // VANTRELO_ARM_BT__ARM_BT_ENGINE_HPP_
