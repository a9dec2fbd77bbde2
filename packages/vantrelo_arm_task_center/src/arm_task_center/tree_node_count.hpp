// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How many nodes a behaviour-tree file would make the factory instantiate,
// counted from the XML alone: SubTrees multiply, so a small file can describe
// millions of nodes, and the factory of the library builds whatever it is given.
#ifndef ARM_TASK_CENTER__TREE_NODE_COUNT_HPP_
#define ARM_TASK_CENTER__TREE_NODE_COUNT_HPP_

#include <cstddef>
#include <string>

namespace vantrelo_arm
{

// The most nodes the main tree may have once its SubTrees are expanded, and
// the most XML documents its <include>s may make the factory load.
constexpr std::size_t kMaxTreeNodes = 100000;
constexpr std::size_t kMaxTreeDocuments = 1000;

struct TreeNodeCount
{
  // The nodes the factory would instantiate, up to where the count stopped.
  std::size_t nodes = 0;
  // Empty when the file is within the limits (or cannot be counted because the
  // factory cannot read it either, which the factory then reports); otherwise
  // why the file is refused, naming the file, the tree and the line.
  std::string refusal;
};

// Reads the file and its includes as the factory does (main tree, SubTree IDs,
// later trees of an ID replacing earlier ones) and counts in the order the
// factory instantiates. Each tree is walked once and its size kept, and the
// count ends at the first node past `max_nodes`, so the work is bounded by the
// size of the files, not of the tree they describe. A tree that contains
// itself through its SubTrees, or a file that includes itself, is refused.
TreeNodeCount CountTreeNodes(
  const std::string & file_path, std::size_t max_nodes = kMaxTreeNodes,
  std::size_t max_documents = kMaxTreeDocuments);

// Raises BT::RuntimeError with the refusal of CountTreeNodes, if there is one.
void RefuseTreeBeyondLimits(const std::string & file_path);

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__TREE_NODE_COUNT_HPP_
