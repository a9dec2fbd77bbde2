// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/behavior_tree.h"

namespace BT
{

// Walks a node tree depth first, parent before children, either to call a visitor or to print an
// indented list of names. Control nodes lead to a vector of children and decorators to at most one
// child; other nodes end the branch. The visitors throw LogicError on a null node, while the
// printer writes a marker and goes on.
void applyRecursiveVisitor(const TreeNode* node,
                           const std::function<void(const TreeNode*)>& visitor)
{
  if(!node)
  {
    throw LogicError("One of the children of a DecoratorNode or ControlNode is nullptr");
  }
  visitor(node);
  if(auto control = dynamic_cast<const ControlNode*>(node))
  {
    for(const auto& child : control->children())
    {
      applyRecursiveVisitor(static_cast<const TreeNode*>(child), visitor);
    }
  }
  else if(auto decorator = dynamic_cast<const DecoratorNode*>(node))
  {
    // A decorator without a child is skipped here, since the recursive call would throw on null; a
    // null entry in a control node does throw.
    if(decorator->child())
    {
      applyRecursiveVisitor(decorator->child(), visitor);
    }
  }
}

void applyRecursiveVisitor(TreeNode* node, const std::function<void(TreeNode*)>& visitor)
{
  if(!node)
  {
    throw LogicError("One of the children of a DecoratorNode or ControlNode is nullptr");
  }
  visitor(node);
  if(auto control = dynamic_cast<ControlNode*>(node))
  {
    for(const auto& child : control->children())
    {
      applyRecursiveVisitor(child, visitor);
    }
  }
  else if(auto decorator = dynamic_cast<DecoratorNode*>(node))
  {
    if(decorator->child())
    {
      applyRecursiveVisitor(decorator->child(), visitor);
    }
  }
}

void printTreeRecursively(const TreeNode* root_node, std::ostream& stream)
{
  std::function<void(unsigned, const TreeNode*)> recursive_print;
  // Captured by reference, the std::function can call itself, so it has to be declared before the
  // lambda that names it.
  recursive_print = [&](unsigned indent, const TreeNode* node) {
    for(unsigned i = 0; i < indent; i++)
    {
      stream << "   ";
    }
    if(!node)
    {
      stream << "!nullptr!" << std::endl;
      return;
    }
    stream << node->name() << std::endl;
    // Children sit one level deeper: a grandchild of the root gets indent 2, so six spaces.
    indent++;
    if(auto control = dynamic_cast<const ControlNode*>(node))
    {
      for(const auto& child : control->children())
      {
        recursive_print(indent, child);
      }
    }
    else if(auto decorator = dynamic_cast<const DecoratorNode*>(node))
    {
      recursive_print(indent, decorator->child());
    }
  };
  stream << "----------------" << std::endl;
  recursive_print(0, root_node);
  stream << "----------------" << std::endl;
}

}  // namespace BT
