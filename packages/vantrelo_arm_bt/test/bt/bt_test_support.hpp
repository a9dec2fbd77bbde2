// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the behaviour-tree tests share: the built plug-in and libraries, the
// tick loop and trash description of vantrelo_arm_tree_test_support, joint lists
// and a temporary directory.
#ifndef BT__BT_TEST_SUPPORT_HPP_
#define BT__BT_TEST_SUPPORT_HPP_

#include <behaviortree_cpp/bt_factory.h>

#include <chrono>
#include <cstdint>
#include <std_msgs/msg/float64_multi_array.hpp>
#include <string>
#include <vantrelo_arm_tree_test_support/tree_test_helpers.hpp>
#include <vantrelo_protocol/msg/trash_info.hpp>
#include <vector>

namespace bt_test
{

inline const std::string kSampleNodesPath = SAMPLE_NODES_PATH;
inline const std::string kSampleNodesDir = SAMPLE_NODES_DIR;
inline const std::string kCommonLibraryPath = COMMON_LIBRARY_PATH;

using tree_test::Count;
using tree_test::RunToEnd;
using tree_test::Trash;

std_msgs::msg::Float64MultiArray Joints(const std::vector<double> & values);

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it.
class TempDir
{
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir & operator=(const TempDir &) = delete;

  const std::string & path() const { return path_; }
  // Writes `content` to the file `name` inside the directory; returns its path.
  std::string Write(const std::string & name, const std::string & content) const;

private:
  std::string path_;
};

}  // namespace bt_test

#endif  // BT__BT_TEST_SUPPORT_HPP_
