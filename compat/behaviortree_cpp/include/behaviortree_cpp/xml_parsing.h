// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Reading trees from XML (format 4) and writing a built tree back as XML.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "behaviortree_cpp/bt_factory.h"

namespace BT
{

class XMLParser
{
public:
  XMLParser(const BehaviorTreeFactory& factory);
  ~XMLParser();

  XMLParser(const XMLParser& other) = delete;
  XMLParser& operator=(const XMLParser& other) = delete;
  XMLParser(XMLParser&& other) noexcept;
  XMLParser& operator=(XMLParser&& other) noexcept;

  // Loads the trees of a file; included files are read relative to it.
  void loadFromFile(const std::filesystem::path& filename, bool add_includes = true);

  void loadFromText(const std::string& xml_text, bool add_includes = true);

  [[nodiscard]] std::vector<std::string> registeredBehaviorTrees() const;

  // Builds the tree `main_tree_to_execute` (default: the one the first document
  // names, or the only one loaded).
  [[nodiscard]] Tree instantiateTree(const Blackboard::Ptr& root_blackboard,
                                     std::string main_tree_to_execute = {});

  void clearInternalState();

private:
  friend class BehaviorTreeFactory;

  // A factory that is moved takes its parser along.
  void setFactory(const BehaviorTreeFactory& factory);

  struct PImpl;
  std::unique_ptr<PImpl> _p;
};

// The XML of a built tree; with metadata every node carries its "_uid" and
// every subtree its "_fullpath", as Groot2 expects.
[[nodiscard]] std::string WriteTreeToXML(const Tree& tree, bool add_metadata,
                                         bool add_builtin_models);

}  // namespace BT
