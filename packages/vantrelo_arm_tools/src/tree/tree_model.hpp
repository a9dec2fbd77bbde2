// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The shape of a monitored tree, read from the XML that the monitoring port
// sends for a full-tree request: every node with its UID, instance name, type
// and kind, in depth-first order, subtrees spliced under their SubTree node.
#ifndef TREE__TREE_MODEL_HPP_
#define TREE__TREE_MODEL_HPP_

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrelo_arm_tools
{
namespace tree
{

struct TreeNodeInfo
{
  uint16_t uid{0};
  std::string name;
  // The registration ID, e.g. "Sequence" or "GrabTrash".
  std::string type;
  // "Action", "Condition", "Control", "Decorator", "SubTree" or "" when the
  // XML carries no model for the type.
  std::string kind;
  int depth{0};
  // Index into TreeModel::nodes; -1 for the root.
  int parent{-1};
  std::vector<int> children;
};

struct TreeModel
{
  std::string main_tree_id;
  // Depth-first, parents before children; nodes[0] is the root.
  std::vector<TreeNodeInfo> nodes;
  // Names of the blackboards the monitoring port can be asked for: the
  // _fullpath of every tree (the main tree's is empty) and the main tree's ID.
  std::vector<std::string> blackboard_names;

  // Index of the node with `uid`, or -1.
  int index_of(uint16_t uid) const;
  // Call after filling `nodes`.
  void rebuild_index();

private:
  std::map<uint16_t, int> index_by_uid_;
};

class TreeXmlError : public std::runtime_error
{
public:
  explicit TreeXmlError(const std::string & message) : std::runtime_error(message) {}
};

// Throws TreeXmlError naming what is wrong (malformed XML, a node without a
// valid _uid, a UID used twice, no tree at all).
TreeModel parse_tree_xml(const std::string & xml);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__TREE_MODEL_HPP_
