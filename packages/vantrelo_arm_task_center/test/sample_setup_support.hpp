// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the sample set-up's tests share: where the sample tree, arm
// configuration and parameter file are, the sample plug-in they run with, and
// the tick loop and trash description of vantrelo_arm_tree_test_support.
#ifndef SAMPLE_SETUP_SUPPORT_HPP_
#define SAMPLE_SETUP_SUPPORT_HPP_

#include <string>
#include <vantrelo_arm_tree_test_support/tree_test_helpers.hpp>

namespace sample_setup
{

inline const std::string kSetupDir = SAMPLE_SETUP_DIR;
inline const std::string kSampleTreePath = kSetupDir + "/behavior_trees/clean_trash.xml";
inline const std::string kArmConfigPath = kSetupDir + "/config/arm_config.yaml";
inline const std::string kParamsPath = kSetupDir + "/params/arm_task_center.yaml";
inline const std::string kSampleNodesPath = SAMPLE_NODES_PATH;
inline const std::string kSampleNodesDir = SAMPLE_NODES_DIR;

using tree_test::Count;
using tree_test::RunToEnd;
using tree_test::Trash;

}  // namespace sample_setup

#endif  // SAMPLE_SETUP_SUPPORT_HPP_
