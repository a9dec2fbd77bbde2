// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The count follows the factory of BehaviorTree.CPP 4: includes are loaded
// before the trees of the file that names them, a later tree of an ID replaces
// an earlier one, and every element below a <BehaviorTree> is one node, a
// <SubTree> element one node plus the nodes of its tree.
#include "tree_node_count.hpp"

#include <behaviortree_cpp/exceptions.h>
#include <tinyxml2.h>

#include <ament_index_cpp/get_package_share_directory.hpp>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace vantrelo_arm
{

namespace
{

namespace fs = std::filesystem;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

struct Refusal
{
  std::string text;
};

struct TreeSource
{
  // The tree's root node: the first child of its <BehaviorTree> (may be null).
  const XMLElement * body;
  std::string file;
};

// Where an element is, for the reader of a refusal: "a <X> of the tree [T] at
// line N", with the file when it is not the main tree's.
std::string Where(
  const XMLElement * element, const std::string & tree_id, const std::string & file,
  const std::string & main_file)
{
  std::string where = "a <" + std::string(element->Name()) + "> of the tree [" + tree_id +
                      "] at line " + std::to_string(element->GetLineNum());
  if (file != main_file) {
    where += " of [" + file + "]";
  }
  return where;
}

// The trees of a file and its includes, registered as the factory does.
class TreeFiles
{
public:
  explicit TreeFiles(std::size_t max_documents) : max_documents_(max_documents) {}

  // False when a file cannot be read as XML: the factory then fails on it.
  bool Load(const fs::path & path)
  {
    const fs::path absolute = fs::absolute(path).lexically_normal();
    if (++loaded_documents_ > max_documents_) {
      throw Refusal{
        "In file [" + top_file_ + "]: its <include>s load more than " +
        std::to_string(max_documents_) + " files: the load stopped at [" + absolute.string() + "]"};
    }
    for (const fs::path & loading : loading_files_) {
      if (loading == absolute) {
        throw Refusal{"The file [" + absolute.string() + "] includes itself"};
      }
    }
    if (top_file_.empty()) {
      top_file_ = absolute.string();
    }
    documents_.push_back(std::make_unique<XMLDocument>());
    XMLDocument & document = *documents_.back();
    if (document.LoadFile(absolute.string().c_str()) != tinyxml2::XML_SUCCESS) {
      return false;
    }
    const XMLElement * root = document.RootElement();
    if (root == nullptr) {
      return false;
    }
    if (first_main_attribute_.empty()) {
      if (const char * main = root->Attribute("main_tree_to_execute")) {
        first_main_attribute_ = main;
        main_attribute_in_top_file_ = loaded_documents_ == 1;
      }
    }

    loading_files_.push_back(absolute);
    const bool includes_loaded = LoadIncludes(*root, absolute);
    loading_files_.pop_back();
    if (!includes_loaded) {
      return false;
    }

    for (const XMLElement * tree = root->FirstChildElement("BehaviorTree"); tree != nullptr;
         tree = tree->NextSiblingElement("BehaviorTree")) {
      const char * id = tree->Attribute("ID");
      const std::string tree_id =
        id != nullptr ? std::string(id) : "BehaviorTree_" + std::to_string(unnamed_trees_++);
      trees_[tree_id] = TreeSource{tree->FirstChildElement(), absolute.string()};
    }
    return true;
  }

  // The trees the factory may take as the main tree: the first
  // main_tree_to_execute met while loading, or else the only tree. Library
  // versions differ on whether an included file's attribute counts, so both
  // are candidates when the top file names none.
  std::vector<std::string> MainTreeCandidates() const
  {
    std::vector<std::string> candidates;
    if (!first_main_attribute_.empty()) {
      candidates.push_back(first_main_attribute_);
    }
    if (!main_attribute_in_top_file_ && trees_.size() == 1) {
      candidates.push_back(trees_.begin()->first);
    }
    return candidates;
  }

  const std::map<std::string, TreeSource> & trees() const { return trees_; }

private:
  bool LoadIncludes(const XMLElement & root, const fs::path & file)
  {
    for (const XMLElement * include = root.FirstChildElement("include"); include != nullptr;
         include = include->NextSiblingElement("include")) {
      const char * path_attribute = include->Attribute("path");
      if (path_attribute == nullptr) {
        throw Refusal{
          "In file [" + file.string() + "]: Error at line " +
          std::to_string(include->GetLineNum()) + ": -> <include> must have the attribute [path]"};
      }
      fs::path include_path(path_attribute);
      const char * package = include->Attribute("ros_pkg");
      if (package != nullptr && include_path.is_relative()) {
        try {
          include_path =
            fs::path(ament_index_cpp::get_package_share_directory(package)) / include_path;
        } catch (const std::exception &) {
          return false;
        }
      }
      if (include_path.is_relative()) {
        include_path = file.parent_path() / include_path;
      }
      if (!Load(include_path)) {
        return false;
      }
    }
    return true;
  }

  const std::size_t max_documents_;
  std::size_t loaded_documents_ = 0;
  std::string top_file_;
  std::vector<std::unique_ptr<XMLDocument>> documents_;
  std::vector<fs::path> loading_files_;
  std::map<std::string, TreeSource> trees_;
  std::string first_main_attribute_;
  bool main_attribute_in_top_file_ = false;
  int unnamed_trees_ = 0;
};

// The element after `element` in the order the factory creates the nodes of one
// tree (depth first), or null at the end of the tree.
const XMLElement * NextInTree(
  const XMLElement * element, const XMLElement * body, bool enter_children)
{
  if (enter_children) {
    if (const XMLElement * child = element->FirstChildElement()) {
      return child;
    }
  }
  for (const XMLElement * at = element; at != body; at = at->Parent()->ToElement()) {
    if (const XMLElement * sibling = at->NextSiblingElement()) {
      return sibling;
    }
  }
  return nullptr;
}

// Counts the nodes of `main_id` with an explicit stack (a chain of SubTrees
// can be as long as the file allows) and one kept size per tree. A kept size
// that would carry the count past the limit is walked again, so a refusal
// names the very node at which the factory would have passed the limit.
TreeNodeCount CountMainTree(
  const std::map<std::string, TreeSource> & trees, const std::string & main_id,
  std::size_t max_nodes)
{
  struct Frame
  {
    const std::string * id;
    const TreeSource * source;
    const XMLElement * next;
    std::size_t nodes;
  };
  std::vector<Frame> stack;
  std::set<std::string> expanding;
  std::map<std::string, std::size_t> sizes;
  std::size_t total = 0;

  const auto enter = [&](const std::string & id) {
    const auto found = trees.find(id);
    if (found == trees.end()) {
      return false;
    }
    expanding.insert(id);
    stack.push_back(Frame{&found->first, &found->second, found->second.body, 0});
    return true;
  };
  // A missing tree is the factory's error to report, with its own text.
  if (!enter(main_id)) {
    return {};
  }
  const std::string & main_file = trees.at(main_id).file;

  while (!stack.empty()) {
    Frame & frame = stack.back();
    if (frame.next == nullptr) {
      const std::size_t size = frame.nodes;
      sizes[*frame.id] = size;
      expanding.erase(*frame.id);
      stack.pop_back();
      if (!stack.empty()) {
        Frame & parent = stack.back();
        parent.nodes += size;
        parent.next = NextInTree(parent.next, parent.source->body, false);
      }
      continue;
    }

    const XMLElement * element = frame.next;
    ++total;
    ++frame.nodes;
    if (total > max_nodes) {
      return {
        total, "In file [" + main_file + "]: The tree [" + main_id + "] has more than " +
                 std::to_string(max_nodes) +
                 " nodes once its SubTrees are expanded: the build stopped at node " +
                 std::to_string(total) + ", " +
                 Where(element, *frame.id, frame.source->file, main_file)};
    }
    if (std::strcmp(element->Name(), "SubTree") != 0) {
      frame.next = NextInTree(element, frame.source->body, true);
      continue;
    }

    const char * subtree_id = element->Attribute("ID");
    if (subtree_id == nullptr) {
      return {total, {}};
    }
    if (expanding.count(subtree_id) != 0) {
      return {
        total, "In file [" + main_file + "]: The tree [" + subtree_id +
                 "] contains itself: " + Where(element, *frame.id, frame.source->file, main_file) +
                 " expands it again, without end"};
    }
    const auto known = sizes.find(subtree_id);
    if (known != sizes.end() && total + known->second <= max_nodes) {
      total += known->second;
      frame.nodes += known->second;
      frame.next = NextInTree(element, frame.source->body, false);
      continue;
    }
    if (!enter(subtree_id)) {
      return {total, {}};
    }
  }
  return {total, {}};
}

}  // namespace

TreeNodeCount CountTreeNodes(
  const std::string & file_path, std::size_t max_nodes, std::size_t max_documents)
{
  TreeFiles files(max_documents);
  try {
    if (!files.Load(file_path)) {
      return {};
    }
    TreeNodeCount largest;
    for (const std::string & main_id : files.MainTreeCandidates()) {
      TreeNodeCount count = CountMainTree(files.trees(), main_id, max_nodes);
      if (!count.refusal.empty()) {
        return count;
      }
      if (count.nodes > largest.nodes) {
        largest = std::move(count);
      }
    }
    return largest;
  } catch (const Refusal & refusal) {
    return {0, refusal.text};
  } catch (const fs::filesystem_error &) {
    // A path the file system cannot resolve is one the factory cannot open.
    return {};
  }
}

void RefuseTreeBeyondLimits(const std::string & file_path)
{
  const TreeNodeCount count = CountTreeNodes(file_path);
  if (!count.refusal.empty()) {
    throw BT::RuntimeError(count.refusal);
  }
}

}  // namespace vantrelo_arm
