// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/tree_model.hpp"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Spliced subtrees nest; a file that names itself is refused long before this.
constexpr int kMaxDepth = 256;

// An absent attribute reads as an empty string, so callers cannot tell it from an empty one: a
// tree without _fullpath counts as the main tree, just like _fullpath="".
std::string attribute(const tinyxml2::XMLElement * element, const char * name)
{
  const char * value = element->Attribute(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Flattens the XML into model_.nodes. The constructor first indexes all trees and node kinds, so
// that add() can resolve a SubTree whose definition comes later in the text. Holds a reference to
// the model and pointers into the parsed document, so both must outlive it.
class Builder
{
public:
  Builder(const tinyxml2::XMLElement * root, TreeModel & model) : model_(model)
  {
    for (auto * tree = root->FirstChildElement("BehaviorTree"); tree != nullptr;
         tree = tree->NextSiblingElement("BehaviorTree")) {
      trees_by_path_[attribute(tree, "_fullpath")] = tree;
      if (model_.main_tree_id.empty() && attribute(tree, "_fullpath").empty()) {
        model_.main_tree_id = attribute(tree, "ID");
      }
      model_.blackboard_names.push_back(attribute(tree, "_fullpath"));
    }
    if (const auto * models = root->FirstChildElement("TreeNodesModel")) {
      for (auto * entry = models->FirstChildElement(); entry != nullptr;
           entry = entry->NextSiblingElement()) {
        kinds_[attribute(entry, "ID")] = entry->Name();
      }
    }
  }

  void build()
  {
    auto main = trees_by_path_.find("");
    if (main == trees_by_path_.end()) {
      throw TreeXmlError("the tree XML has no main <BehaviorTree> (one with _fullpath=\"\")");
    }
    if (!model_.main_tree_id.empty()) {
      // Goes after every path, so that a lookup in list order meets the main tree's empty path
      // before its ID.
      model_.blackboard_names.push_back(model_.main_tree_id);
    }
    const auto * top = main->second->FirstChildElement();
    if (top == nullptr) {
      throw TreeXmlError("the main <BehaviorTree> of the tree XML is empty");
    }
    add(top, -1, 0);
  }

private:
  void add(const tinyxml2::XMLElement * element, int parent, int depth)
  {
    if (depth > kMaxDepth) {
      throw TreeXmlError("the tree XML nests deeper than " + std::to_string(kMaxDepth) + " nodes");
    }
    TreeNodeInfo info;
    info.type = element->Name();
    const std::string uid_text = attribute(element, "_uid");
    char * end = nullptr;
    errno = 0;
    const auto uid = std::strtol(uid_text.c_str(), &end, 10);
    // The empty check is needed because strtol reads "" as 0 with end at the terminator, which
    // would pass as UID 0. "12a" fails on *end, "70000" on the 16-bit range, and a number too
    // large for long on errno, which strtol never clears itself.
    if (uid_text.empty() || *end != '\0' || errno != 0 || uid < 0 || uid > 0xFFFF) {
      throw TreeXmlError(
        "node <" + info.type + "> on line " + std::to_string(element->GetLineNum()) +
        " of the tree XML has no valid _uid (got '" + uid_text + "')");
    }
    info.uid = static_cast<uint16_t>(uid);
    // UIDs must be unique because index_by_uid_ maps each one to a single node.
    if (!uids_.insert(info.uid).second) {
      throw TreeXmlError("UID " + uid_text + " appears twice in the tree XML");
    }
    info.name = attribute(element, "name");
    const std::string subtree_id = attribute(element, "ID");
    const bool is_subtree = info.type == "SubTree";
    if (is_subtree) {
      info.type = "SubTree:" + subtree_id;
      if (info.name.empty()) {
        info.name = subtree_id;
      }
    }
    auto kind = kinds_.find(element->Name());
    info.kind = is_subtree ? "SubTree" : (kind == kinds_.end() ? "" : kind->second);
    info.depth = depth;
    info.parent = parent;

    // The position this node is about to take. Parents are passed on as indices, not references,
    // because the push_back calls further down the recursion may reallocate nodes.
    const int index = static_cast<int>(model_.nodes.size());
    model_.nodes.push_back(info);
    if (parent >= 0) {
      model_.nodes[static_cast<size_t>(parent)].children.push_back(index);
    }

    if (is_subtree) {
      auto tree = trees_by_path_.find(attribute(element, "_fullpath"));
      // The insert comes last, so a path is marked as expanded only when its tree exists and has a
      // node. A second SubTree with the same path stays a leaf; splicing the tree again would
      // repeat its UIDs.
      if (
        tree != trees_by_path_.end() && tree->second->FirstChildElement() != nullptr &&
        expanded_.insert(tree->first).second) {
        add(tree->second->FirstChildElement(), index, depth + 1);
      }
      // Elements written inside the SubTree element itself do not become nodes.
      return;
    }
    for (auto * child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      add(child, index, depth + 1);
    }
  }

  TreeModel & model_;
  std::map<std::string, const tinyxml2::XMLElement *> trees_by_path_;
  std::map<std::string, std::string> kinds_;
  std::set<uint16_t> uids_;
  std::set<std::string> expanded_;
};

}  // namespace

// Answers from the last rebuild_index(), so nodes added since then are not found.
int TreeModel::index_of(uint16_t uid) const
{
  auto it = index_by_uid_.find(uid);
  return it == index_by_uid_.end() ? -1 : it->second;
}

// Clears first, so that UIDs no longer in nodes do not keep a stale position.
void TreeModel::rebuild_index()
{
  index_by_uid_.clear();
  for (size_t i = 0; i < nodes.size(); ++i) {
    index_by_uid_[nodes[i].uid] = static_cast<int>(i);
  }
}

TreeModel parse_tree_xml(const std::string & xml)
{
  // Owns every element the builder points to; the model copies its strings out, so it can outlive
  // the document.
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLError parsed = document.Parse(xml.data(), xml.size());
  if (parsed == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
    // tinyxml2 stops there rather than recurse further.
    throw TreeXmlError(
      "the tree XML nests deeper than " + std::to_string(::TINYXML2_MAX_ELEMENT_DEPTH) +
      " elements");
  }
  if (parsed != tinyxml2::XML_SUCCESS) {
    throw TreeXmlError(std::string("the tree XML does not parse: ") + document.ErrorStr());
  }
  const auto * root = document.RootElement();
  if (root == nullptr || std::string(root->Name()) != "root") {
    throw TreeXmlError("the tree XML has no <root> element");
  }
  TreeModel model;
  Builder builder(root, model);
  builder.build();
  // Positions are final only once build() has added the last node.
  model.rebuild_index();
  return model;
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
