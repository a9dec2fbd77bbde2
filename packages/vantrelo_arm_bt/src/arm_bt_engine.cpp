// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The engine wraps one factory for the node's life, so every tree it builds
// sees the node types of all configured plug-ins.
#include "vantrelo_arm_bt/arm_bt_engine.hpp"

#include <behaviortree_cpp/exceptions.h>

#include <filesystem>
#include <utility>

#include "plugin_library.hpp"

namespace vantrelo_arm::bt
{

ArmBTEngine::ArmBTEngine(const std::vector<std::string> & plugin_lib_names)
{
  for (const auto & name : plugin_lib_names) {
    const std::string path = LocatePluginLibrary(name);
    OpenPluginLibrary(name, path);
    try {
      factory_.registerFromPlugin(path);
    } catch (const std::exception & e) {
      throw BT::RuntimeError(
        DescribePluginLibrary(name, path) + " cannot register its node types: " + e.what());
    }
  }
}

ArmBTEngine::~ArmBTEngine() = default;

BT::Tree ArmBTEngine::CreateTreeFromFile(
  const std::string & file_path, BT::Blackboard::Ptr blackboard)
{
  // The caller logs only the message, so it has to name the file; library
  // versions differ in whether theirs do. The error keeps its library type.
  const std::string file_name = std::filesystem::path(file_path).filename().string();
  const auto named = [&](const std::exception & e) {
    return std::string(e.what()).find(file_name) != std::string::npos;
  };
  const std::string where = "Behaviour tree file [" + file_path + "]: ";
  try {
    return factory_.createTreeFromFile(file_path, std::move(blackboard));
  } catch (const BT::LogicError & e) {
    if (named(e)) {
      throw;
    }
    throw BT::LogicError(where + e.what());
  } catch (const BT::RuntimeError & e) {
    if (named(e)) {
      throw;
    }
    throw BT::RuntimeError(where + e.what());
  }
}

void ArmBTEngine::AddGrootMonitoring(BT::Tree & tree, unsigned server_port)
{
  try {
    groot_publishers_.push_back(std::make_unique<BT::Groot2Publisher>(tree, server_port));
  } catch (const BT::LogicError &) {
    throw;
  } catch (const std::exception & e) {
    // The transport reports a port taken by another process with an error of its
    // own; callers treat every "cannot monitor" alike, as a logic error.
    throw BT::LogicError(
      std::string("Groot2 monitoring cannot be served on port ") + std::to_string(server_port) +
      ": " + e.what());
  }
}

}  // namespace vantrelo_arm::bt
