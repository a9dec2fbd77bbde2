// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the sample set-up's tests share: where the sample tree, arm
// configuration and parameter file are, the sample plug-in they run with, a
// tick loop like the node's, and the trash description the goals carry.
#ifndef SAMPLE_SETUP_SUPPORT_HPP_
#define SAMPLE_SETUP_SUPPORT_HPP_

#include <behaviortree_cpp/bt_factory.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vantrelo_protocol/msg/trash_info.hpp>

namespace sample_setup
{

inline const std::string kSetupDir = SAMPLE_SETUP_DIR;
inline const std::string kSampleTreePath = kSetupDir + "/behavior_trees/clean_trash.xml";
inline const std::string kArmConfigPath = kSetupDir + "/config/arm_config.yaml";
inline const std::string kParamsPath = kSetupDir + "/params/arm_task_center.yaml";
inline const std::string kSampleNodesPath = SAMPLE_NODES_PATH;
inline const std::string kSampleNodesDir = SAMPLE_NODES_DIR;

// Ticks as the node does (10 ms apart) until the tree is no longer running or
// `limit` has passed; then halts it and reports RUNNING.
BT::NodeStatus RunToEnd(
  BT::Tree & tree, std::chrono::milliseconds limit = std::chrono::seconds(20));

// A trash description with recognisable values in every field.
vantrelo_protocol::msg::TrashInfo Trash(uint8_t class_id);

// How often `needle` occurs in `text`.
int Count(const std::string & text, const std::string & needle);

}  // namespace sample_setup

#endif  // SAMPLE_SETUP_SUPPORT_HPP_
