// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the behaviour-tree tests share: the built plug-in and libraries, a
// tick loop like the task center's, and builders for the messages the trees read.
#ifndef BT__BT_TEST_SUPPORT_HPP_
#define BT__BT_TEST_SUPPORT_HPP_

#include <behaviortree_cpp/bt_factory.h>

#include <chrono>
#include <cstdint>
#include <std_msgs/msg/float64_multi_array.hpp>
#include <string>
#include <vantrelo_protocol/msg/trash_info.hpp>
#include <vector>

namespace bt_test
{

inline const std::string kSampleNodesPath = SAMPLE_NODES_PATH;
inline const std::string kSampleNodesDir = SAMPLE_NODES_DIR;
inline const std::string kCommonLibraryPath = COMMON_LIBRARY_PATH;

// Ticks as the task center does (10 ms apart) until the tree is no longer
// running or `limit` has passed; then halts it and reports RUNNING.
BT::NodeStatus RunToEnd(
  BT::Tree & tree, std::chrono::milliseconds limit = std::chrono::seconds(20));

std_msgs::msg::Float64MultiArray Joints(const std::vector<double> & values);

// A trash description with recognisable values in every field.
vantrelo_protocol::msg::TrashInfo Trash(uint8_t class_id);

// How often `needle` occurs in `text`.
int Count(const std::string & text, const std::string & needle);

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
