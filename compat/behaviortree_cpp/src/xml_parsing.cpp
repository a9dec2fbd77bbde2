// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/xml_parsing.h"
#include "name_rules.h"

#include <functional>
#include <iostream>
#include <list>
#include <map>
#include <tinyxml2.h>

namespace BT
{

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace
{

// Every error of a tree file says where: the file (when there is one), the
// line and what was wrong.
[[noreturn]] void ThrowError(const std::string& file, int line, const std::string& text)
{
  std::string msg;
  if(!file.empty())
  {
    msg = StrCat("In file [", file, "]: ");
  }
  msg += StrCat("Error at line ", std::to_string(line), ": -> ", text);
  throw RuntimeError(msg);
}

// SubTrees multiply: a small file can describe millions of nodes. A tree
// that passes this count is refused while it is being built, so a bad file
// costs a bounded amount of time and memory.
constexpr size_t kMaxTreeNodes = 100000;

// Counts child elements; text and XML comments inside the element are skipped, so a commented
// <BehaviorTree> with one node still has 1 child.
int childrenCount(const XMLElement* element)
{
  int count = 0;
  for(auto child = element->FirstChildElement(); child; child = child->NextSiblingElement())
  {
    count++;
  }
  return count;
}

}  // namespace

// Holds what the load calls gather and what one instantiation needs. Loading parses a document,
// checks each <BehaviorTree> against the factory's manifests and records its element in
// tree_roots. Instantiation later walks those recorded elements, starting from one tree ID and
// following each <SubTree> by its ID.
struct XMLParser::PImpl
{
  // The element is borrowed from a document in opened_documents, so an entry is valid only while
  // that document is kept. The file is empty for a tree loaded from text.
  struct TreeSource
  {
    const XMLElement* element;
    std::string file;
  };

  explicit PImpl(const BehaviorTreeFactory& fact) : factory(&fact) {}

  // Not owned: the factory must outlive its use here. It is a pointer so that setFactory can
  // replace it.
  const BehaviorTreeFactory* factory;
  // Owns the parsed documents that tree_roots points into. A document stays here after loading
  // because nodes are created from its elements much later.
  std::list<std::unique_ptr<XMLDocument>> opened_documents;
  std::map<std::string, TreeSource> tree_roots;
  // Taken from the first document that names a main tree; instantiateTree uses it when its caller
  // names none.
  std::string main_tree_ID;
  // The folder against which a relative <include> is resolved. loadFile changes it for the length
  // of one file and then puts the old one back.
  std::filesystem::path current_path;
  // A stack of the files being loaded right now, not of those already loaded: two files may both
  // include a third, but a file met again while it is still on the stack is a cycle.
  std::vector<std::filesystem::path> loading_files;
  // Counts on across documents, so two files with one unnamed tree each give BehaviorTree_0 and
  // BehaviorTree_1.
  int unnamed_trees = 0;
  // The main tree of the instantiation in progress, and its nodes so far.
  std::string instantiating_tree;
  // Shared by all levels of recursivelyCreateSubtree, so the limit applies to the expanded tree as
  // a whole and not to each SubTree.
  size_t instantiated_nodes = 0;
  // Ports declared for subtrees in <TreeNodesModel>: name -> default value
  // (empty: the port must be remapped).
  std::map<std::string, std::map<std::string, std::string>> subtree_models;

  void loadSubtreeModels(const XMLElement* models, const std::string& file);

  void loadDocImpl(XMLDocument* doc, bool add_includes, const std::string& file);

  void verifyTree(const XMLElement* tree_element, const std::string& file) const;

  void verifyNode(const XMLElement* element, const std::string& file) const;

  TreeNode::Ptr createNodeFromXML(const XMLElement* element, const Blackboard::Ptr& blackboard,
                                  const TreeNode::Ptr& parent, const std::string& prefix_path,
                                  const std::string& file, Tree& output_tree);

  void recursivelyCreateSubtree(const std::string& tree_ID, const std::string& tree_path,
                                const std::string& prefix_path, Tree& output_tree,
                                const Blackboard::Ptr& blackboard, const TreeNode::Ptr& root_node,
                                int depth);

  void loadFile(const std::filesystem::path& filename, bool add_includes);

  [[noreturn]] void throwTooManyNodes(const std::string& tree_ID, const XMLElement* element,
                                      const std::string& file) const;
};

XMLParser::XMLParser(const BehaviorTreeFactory& factory) : _p(new PImpl(factory)) {}

// Defaulted here rather than in the class because PImpl is a complete type only from this point
// on.
XMLParser::~XMLParser() = default;

// Trees already loaded are not verified again. The next instantiateTree looks their nodes up in
// the new factory and raises an error for a type it does not have.
void XMLParser::setFactory(const BehaviorTreeFactory& factory)
{
  _p->factory = &factory;
}
XMLParser::XMLParser(XMLParser&& other) noexcept = default;
XMLParser& XMLParser::operator=(XMLParser&& other) noexcept = default;

// Loads one file and, through loadDocImpl, the files it includes; the two call each other once per
// level of inclusion. current_path and loading_files describe the file being read and are restored
// on both ways out.
void XMLParser::PImpl::loadFile(const std::filesystem::path& filename, bool add_includes)
{
  // The path is made absolute and normalized so that the comparison below sees one spelling:
  // "/a/x/../b.xml" and "/a/b.xml" are the same file.
  const std::filesystem::path absolute = std::filesystem::absolute(filename).lexically_normal();
  for(const auto& loading : loading_files)
  {
    if(loading == absolute)
    {
      throw RuntimeError(StrCat("The file [", absolute.string(), "] includes itself"));
    }
  }
  opened_documents.emplace_back(new XMLDocument());
  XMLDocument* doc = opened_documents.back().get();
  doc->LoadFile(absolute.string().c_str());
  if(doc->Error())
  {
    throw RuntimeError(
        StrCat("In file [", absolute.string(), "]: Error parsing the XML: ", doc->ErrorStr()));
  }
  const auto previous_path = current_path;
  current_path = absolute.parent_path();
  loading_files.push_back(absolute);
  try
  {
    loadDocImpl(doc, add_includes, absolute.string());
  }
  catch(...)
  {
    // Without this a failed load would leave its folder as the base for later includes, and its
    // file on the stack would make the next attempt to load it look like a cycle.
    current_path = previous_path;
    loading_files.pop_back();
    throw;
  }
  current_path = previous_path;
  loading_files.pop_back();
}

void XMLParser::loadFromFile(const std::filesystem::path& filename, bool add_includes)
{
  _p->loadFile(filename, add_includes);
}

void XMLParser::loadFromText(const std::string& xml_text, bool add_includes)
{
  _p->opened_documents.emplace_back(new XMLDocument());
  XMLDocument* doc = _p->opened_documents.back().get();
  doc->Parse(xml_text.c_str(), xml_text.size());
  if(doc->Error())
  {
    throw RuntimeError(StrCat("Error parsing the XML: ", doc->ErrorStr()));
  }
  // Text has no folder of its own, so its relative includes start from the working directory of
  // the process. The value is kept for later calls.
  if(_p->current_path.empty())
  {
    _p->current_path = std::filesystem::current_path();
  }
  // The empty file name makes errors give a line alone, and makes a tree ID that is already loaded
  // an error in loadDocImpl.
  _p->loadDocImpl(doc, add_includes, {});
}

// The names come out in alphabetical order, since tree_roots is a sorted map, and not in the order
// of loading.
std::vector<std::string> XMLParser::registeredBehaviorTrees() const
{
  std::vector<std::string> out;
  for(const auto& [name, source] : _p->tree_roots)
  {
    out.push_back(name);
  }
  return out;
}

void XMLParser::clearInternalState()
{
  // tree_roots is emptied before opened_documents because its entries point into those documents.
  _p->main_tree_ID.clear();
  _p->tree_roots.clear();
  _p->opened_documents.clear();
}

// Reads the children of <root> in one pass, in document order, and loads an include at the place
// where it stands. The ID of a <SubTree> is not looked up here, so a tree may refer to one that is
// loaded later; recursivelyCreateSubtree resolves it.
void XMLParser::PImpl::loadDocImpl(XMLDocument* doc, bool add_includes, const std::string& file)
{
  const XMLElement* xml_root = doc->RootElement();
  if(!xml_root || std::string(xml_root->Name()) != "root")
  {
    ThrowError(file, xml_root ? xml_root->GetLineNum() : 1,
               "The XML must have a root node called <root>");
  }

  // A missing version is tolerated with a warning, while a different one is an error. The
  // comparison is on the text, so "4.0" is refused too.
  if(const char* format = xml_root->Attribute("BTCPP_format"))
  {
    if(std::string(format) != "4")
    {
      ThrowError(file, xml_root->GetLineNum(),
                 StrCat("The attribute [BTCPP_format] is [", format,
                        "], but this library reads only version 4"));
    }
  }
  else
  {
    std::cout << "Warnings: The first tag of the XML (<root>) should contain the "
                 "attribute [BTCPP_format=\"4\"]\n"
                 "Please check if your XML is compatible with version 4.x of BT.CPP"
              << std::endl;
  }

  // The first name found is kept. A file's own attribute is read before its includes are loaded,
  // so the including file takes precedence over the included ones.
  if(main_tree_ID.empty())
  {
    if(const char* main_tree = xml_root->Attribute("main_tree_to_execute"))
    {
      main_tree_ID = main_tree;
    }
  }

  // Local to this call, so the limit of one model block holds per document: an included file may
  // bring its own.
  int models_count = 0;
  for(auto element = xml_root->FirstChildElement(); element;
      element = element->NextSiblingElement())
  {
    const std::string name = element->Name();
    if(name == "include")
    {
      if(!add_includes)
      {
        continue;
      }
      const char* path_attr = element->Attribute("path");
      if(!path_attr)
      {
        ThrowError(file, element->GetLineNum(), "<include> must have the attribute [path]");
      }
      std::filesystem::path include_path(path_attr);
      // With /a/main.xml including "sub/x.xml", the path becomes /a/sub/x.xml; while that file
      // loads, current_path is /a/sub, so its own "y.xml" means /a/sub/y.xml.
      if(include_path.is_relative())
      {
        include_path = current_path / include_path;
      }
      if(!std::filesystem::exists(include_path))
      {
        ThrowError(file, element->GetLineNum(),
                   StrCat("Can't find the included file [", include_path.string(), "]"));
      }
      loadFile(include_path, add_includes);
    }
    else if(name == "TreeNodesModel")
    {
      if(++models_count > 1)
      {
        ThrowError(file, element->GetLineNum(), "Only a single node <TreeNodesModel> is supported");
      }
      loadSubtreeModels(element, file);
    }
    else if(name == "BehaviorTree")
    {
      // Verified before it is recorded, so a tree with an unknown node or a wrong number of
      // children never reaches tree_roots.
      verifyTree(element, file);
      std::string tree_name;
      if(const char* id = element->Attribute("ID"))
      {
        tree_name = id;
      }
      else
      {
        tree_name = "BehaviorTree_" + std::to_string(unnamed_trees++);
      }
      auto existing = tree_roots.find(tree_name);
      // Loading the same file again, for example when two included files both include it, replaces
      // the entry instead of failing. The same ID from another file is an error, and so is an ID
      // that comes from text when it is already taken.
      if(existing != tree_roots.end() && (file.empty() || existing->second.file != file))
      {
        ThrowError(file, element->GetLineNum(),
                   StrCat("A tree with ID [", tree_name, "] was already loaded",
                          existing->second.file.empty() ? std::string()
                                                        : " from [" + existing->second.file + "]"));
      }
      tree_roots[tree_name] = TreeSource{ element, file };
    }
    else
    {
      ThrowError(file, element->GetLineNum(),
                 StrCat("Unexpected element <", name,
                        "> in <root>: expected <BehaviorTree>, <include> or <TreeNodesModel>"));
    }
  }
}

// Records the ports that a <SubTree> model declares; models of other node types are passed over,
// since their ports come from the factory. Models of one ID from several documents are merged, and
// a later default replaces an earlier one.
void XMLParser::PImpl::loadSubtreeModels(const XMLElement* models, const std::string& file)
{
  for(auto model = models->FirstChildElement("SubTree"); model;
      model = model->NextSiblingElement("SubTree"))
  {
    const char* id = model->Attribute("ID");
    if(!id)
    {
      ThrowError(file, model->GetLineNum(), "The node <SubTree> must have the attribute [ID]");
    }
    auto& ports = subtree_models[id];
    for(auto port = model->FirstChildElement(); port; port = port->NextSiblingElement())
    {
      const std::string kind = port->Name();
      if(kind != "input_port" && kind != "output_port" && kind != "inout_port")
      {
        continue;
      }
      const char* port_name = port->Attribute("name");
      if(!port_name)
      {
        ThrowError(file, port->GetLineNum(),
                   StrCat("The <", kind, "> of the model of <SubTree ID=\"", id,
                          "\"> must have the attribute [name]"));
      }
      const char* default_value = port->Attribute("default");
      // A missing default and default="" are stored alike, as an empty string, and both make the
      // port mandatory in recursivelyCreateSubtree.
      ports[port_name] = default_value ? default_value : "";
    }
  }
}

void XMLParser::PImpl::verifyTree(const XMLElement* tree_element, const std::string& file) const
{
  // recursivelyCreateSubtree builds just the first child as the root of the tree, so a second one
  // would be lost without this check.
  if(childrenCount(tree_element) != 1)
  {
    ThrowError(file, tree_element->GetLineNum(),
               "The node <BehaviorTree> must have exactly 1 child");
  }
  verifyNode(tree_element->FirstChildElement(), file);
}

// Checks the shape and the attribute names of a node and, by recursion, of everything below it.
// Port values are not examined: they are read when the node is created.
void XMLParser::PImpl::verifyNode(const XMLElement* element, const std::string& file) const
{
  const std::string name = element->Name();
  const int line = element->GetLineNum();
  const int children = childrenCount(element);

  // The attributes of a <SubTree> are ports of another tree, which may not be loaded yet and has
  // no manifest of its own, so this case returns before the port check. createNodeFromXML and
  // recursivelyCreateSubtree rely on [ID] being present.
  if(name == "SubTree")
  {
    if(!element->Attribute("ID"))
    {
      ThrowError(file, line, "The node <SubTree> must have the attribute [ID]");
    }
    if(children != 0)
    {
      ThrowError(file, line, "<SubTree> should not have any child");
    }
    return;
  }

  const auto& manifests = factory->manifests();
  auto manifest_it = manifests.find(name);
  if(manifest_it == manifests.end())
  {
    ThrowError(file, line, StrCat("Node not recognized: ", name));
  }
  const TreeNodeManifest& manifest = manifest_it->second;

  // A decorator wraps one node, a control node needs something to run, and actions and conditions
  // are leaves. Other types pass with any number of children.
  switch(manifest.type)
  {
    case NodeType::DECORATOR:
      if(children != 1)
      {
        ThrowError(file, line, StrCat("The node <", name, "> must have exactly 1 child"));
      }
      break;
    case NodeType::CONTROL:
      if(children == 0)
      {
        ThrowError(file, line, StrCat("The node <", name, "> must have 1 or more children"));
      }
      break;
    case NodeType::ACTION:
    case NodeType::CONDITION:
      if(children != 0)
      {
        ThrowError(file, line, StrCat("The node <", name, "> must not have any child"));
      }
      break;
    default:
      break;
  }

  for(const XMLAttribute* att = element->FirstAttribute(); att; att = att->Next())
  {
    const std::string port_name = att->Name();
    if(IsReservedAttribute(port_name))
    {
      continue;
    }
    // createNodeFromXML ignores an attribute that matches no port, so a misspelt port would go
    // unnoticed if it were not refused here.
    if(manifest.ports.count(port_name) == 0)
    {
      const char* instance = element->Attribute("name");
      ThrowError(file, line,
                 StrCat("Possible typo? In the XML, you tried to remap port \"", port_name,
                        "\" in node [", instance ? instance : name, "(type ", name,
                        ")], but the manifest/model of this node does not contain a port "
                        "with this name."));
    }
  }

  for(auto child = element->FirstChildElement(); child; child = child->NextSiblingElement())
  {
    verifyNode(child, file);
  }
}

// Picks the main tree in three steps: the caller's argument, then the name found in the XML, then
// the sole loaded tree. It then builds that tree and, depth first, the SubTrees in it.
Tree XMLParser::instantiateTree(const Blackboard::Ptr& root_blackboard,
                                std::string main_tree_to_execute)
{
  Tree output_tree;
  // Must come before the first node: createNodeFromXML looks types up in this map, and each node's
  // config points to its manifest there.
  output_tree.manifests = _p->factory->manifests();

  std::string main_tree_ID = std::move(main_tree_to_execute);
  if(main_tree_ID.empty())
  {
    main_tree_ID = _p->main_tree_ID;
  }
  if(main_tree_ID.empty())
  {
    // With no name given, the choice is clear only for exactly one tree; none or several is an
    // error.
    if(_p->tree_roots.size() != 1)
    {
      throw RuntimeError("[main_tree_to_execute] was not specified correctly");
    }
    main_tree_ID = _p->tree_roots.begin()->first;
  }
  if(!root_blackboard)
  {
    throw RuntimeError("XMLParser::instantiateTree needs a non-empty root_blackboard");
  }

  // Both are set anew for each build, so one parser can instantiate several trees and each gets
  // the full node limit.
  _p->instantiated_nodes = 0;
  _p->instantiating_tree = main_tree_ID;
  // The main tree has an empty path and an empty prefix, no parent node, and depth 0.
  _p->recursivelyCreateSubtree(main_tree_ID, {}, {}, output_tree, root_blackboard, {}, 0);
  output_tree.initialize();
  return output_tree;
}

// Turns one element into one node: attributes become the port maps of its config, blackboard
// entries are created for the keys it names, and the node is linked to its parent. Children are
// left to the caller, which passes the returned node as their parent.
TreeNode::Ptr XMLParser::PImpl::createNodeFromXML(const XMLElement* element,
                                                  const Blackboard::Ptr& blackboard,
                                                  const TreeNode::Ptr& parent,
                                                  const std::string& prefix_path,
                                                  const std::string& file, Tree& output_tree)
{
  const std::string element_name = element->Name();
  const bool is_subtree = (element_name == "SubTree");
  const std::string type_ID = element_name;

  auto manifest_it = output_tree.manifests.find(type_ID);
  if(manifest_it == output_tree.manifests.end())
  {
    ThrowError(file, element->GetLineNum(), StrCat("Node not recognized: ", type_ID));
  }
  const TreeNodeManifest& manifest = manifest_it->second;

  std::string instance_name;
  if(const char* attr_name = element->Attribute("name"))
  {
    instance_name = attr_name;
  }
  else
  {
    // [ID] cannot be missing at this point, as verifyNode refuses a <SubTree> without it.
    instance_name = is_subtree ? std::string(element->Attribute("ID")) : type_ID;
  }

  NodeConfig config;
  config.blackboard = blackboard;
  config.manifest = &manifest;
  config.uid = output_tree.getUID();
  // The uid keeps two unnamed uses of one tree apart. Under the prefix "left/", <SubTree
  // ID="Pick"/> with uid 7 gets the path "left/Pick::7", while the same element with name="first"
  // gets "left/first".
  if(is_subtree && !element->Attribute("name"))
  {
    config.path = prefix_path + instance_name + "::" + std::to_string(config.uid);
  }
  else
  {
    config.path = prefix_path + instance_name;
  }

  PortsRemapping port_remap;
  for(const XMLAttribute* att = element->FirstAttribute(); att; att = att->Next())
  {
    if(!IsReservedAttribute(att->Name()))
    {
      port_remap[att->Name()] = att->Value();
    }
  }

  if(is_subtree)
  {
    // The remapping of a subtree is kept for writing the tree back as XML.
    config.input_ports = port_remap;
    // The loop above leaves reserved attributes out, so this one is put back by hand; otherwise it
    // would be lost when the tree is written.
    if(const char* autoremap = element->Attribute("_autoremap"))
    {
      config.input_ports["_autoremap"] = autoremap;
    }
  }
  else
  {
    for(const auto& [port_name, port_info] : manifest.ports)
    {
      auto remap_it = port_remap.find(port_name);
      if(remap_it == port_remap.end())
      {
        continue;
      }
      // No key comes back when the value is not a reference to a blackboard entry; a literal needs
      // no entry and has no type to compare.
      auto remapped_res = TreeNode::getRemappedKey(port_name, remap_it->second);
      if(!remapped_res)
      {
        continue;
      }
      const auto port_key = std::string(remapped_res.value());
      // The first port to use a key sets the type of its entry. A later port must declare the same
      // type, unless one of the two is not strongly typed: after an int port on {goal}, a double
      // port on {goal} stops the build.
      const TypeInfo* prev_info = blackboard->entryInfo(port_key);
      if(!prev_info)
      {
        blackboard->createEntry(port_key, port_info);
      }
      else if(prev_info->isStronglyTyped() && port_info.isStronglyTyped() &&
              prev_info->type() != port_info.type())
      {
        blackboard->debugMessage();
        ThrowError(file, element->GetLineNum(),
                   StrCat("The creation of the tree failed because the port [", port_key,
                          "] was initially created with type [", demangle(prev_info->type()),
                          "] and, later type [", demangle(port_info.type()),
                          "] was used somewhere else."));
      }
    }

    for(const auto& [port_name, value] : port_remap)
    {
      auto port_it = manifest.ports.find(port_name);
      if(port_it == manifest.ports.end())
      {
        continue;
      }
      // An INOUT port passes both tests below and is entered in both maps with the same value.
      const auto direction = port_it->second.direction();
      if(direction != PortDirection::OUTPUT)
      {
        config.input_ports.insert({ port_name, value });
      }
      if(direction != PortDirection::INPUT)
      {
        config.output_ports.insert({ port_name, value });
      }
    }

    // Ports left out of the XML take their declared default.
    for(const auto& [port_name, port_info] : manifest.ports)
    {
      const auto direction = port_info.direction();
      const auto& default_string = port_info.defaultValueString();
      if(default_string.empty())
      {
        continue;
      }
      // The count test lets a value from the XML win over the default.
      if(direction != PortDirection::OUTPUT && config.input_ports.count(port_name) == 0)
      {
        config.input_ports.insert({ port_name, default_string });
      }
      // An output needs a place to write to, so its default is used only if it names a blackboard
      // entry; a literal default is ignored.
      if(direction != PortDirection::INPUT && config.output_ports.count(port_name) == 0 &&
         TreeNode::isBlackboardPointer(default_string))
      {
        config.output_ports.insert({ port_name, default_string });
      }
    }
  }

  std::unique_ptr<TreeNode> new_node;
  try
  {
    new_node = factory->instantiateTreeNode(instance_name, type_ID, config);
  }
  catch(const RuntimeError& err)
  {
    // The factory does not know where the element stands, so its error is raised again with the
    // file and the line.
    ThrowError(file, element->GetLineNum(), err.what());
  }
  TreeNode::Ptr node(std::move(new_node));

  if(is_subtree)
  {
    if(auto* subtree_node = dynamic_cast<SubTreeNode*>(node.get()))
    {
      // Kept apart from the instance name, which may differ: WriteTreeToXML writes it as [ID], and
      // [name] beside it.
      subtree_node->setSubtreeID(element->Attribute("ID"));
    }
  }

  // The parent gets a plain pointer; the shared pointer that keeps the node alive is stored by
  // recursivelyCreateSubtree. The root of the main tree has no parent. The root of a SubTree has
  // the SubTree node as its parent, which joins the two trees.
  if(parent)
  {
    if(auto* control_parent = dynamic_cast<ControlNode*>(parent.get()))
    {
      control_parent->addChild(node.get());
    }
    else if(auto* decorator_parent = dynamic_cast<DecoratorNode*>(parent.get()))
    {
      decorator_parent->setChild(node.get());
    }
  }
  return node;
}

// Adds one instance of a tree to the output and calls itself for each <SubTree> in it. tree_path
// is the path of this instance, prefix_path is put before the names of its nodes, and root_node is
// the SubTree node it hangs from.
void XMLParser::PImpl::recursivelyCreateSubtree(const std::string& tree_ID,
                                                const std::string& tree_path,
                                                const std::string& prefix_path, Tree& output_tree,
                                                const Blackboard::Ptr& blackboard,
                                                const TreeNode::Ptr& root_node, int depth)
{
  // A tree that contains itself would recurse without end.
  constexpr int kMaxSubtreeDepth = 64;
  auto it = tree_roots.find(tree_ID);
  if(it == tree_roots.end())
  {
    throw RuntimeError(StrCat("Can't find a tree with name: ", tree_ID));
  }
  const std::string& file = it->second.file;
  // The main tree is at depth 0, so depth 64 is still built and 65 is refused.
  if(depth > kMaxSubtreeDepth)
  {
    ThrowError(file, it->second.element->GetLineNum(),
               StrCat("The tree [", tree_ID, "] is nested more than ",
                      std::to_string(kMaxSubtreeDepth), " levels deep (recursive SubTree?)"));
  }

  auto new_tree = std::make_shared<Tree::Subtree>();
  new_tree->blackboard = blackboard;
  new_tree->instance_name = tree_path;
  new_tree->tree_ID = tree_ID;
  // Added before its nodes are built, so a tree stands before the SubTrees inside it and the main
  // tree comes first; WriteTreeToXML takes the main tree's ID from the front.
  output_tree.subtrees.push_back(new_tree);

  // A named std::function because the lambda has to call itself. It captures by reference and is
  // not used after this call returns.
  std::function<void(const TreeNode::Ptr&, const std::string&, const XMLElement*)> recursive_step;
  recursive_step = [&](const TreeNode::Ptr& parent_node, const std::string& prefix,
                       const XMLElement* element) {
    // Counted before the node is made: node 100000 is still built, and the next one raises the
    // error without being created.
    if(++instantiated_nodes > kMaxTreeNodes)
    {
      throwTooManyNodes(tree_ID, element, file);
    }
    auto node = createNodeFromXML(element, blackboard, parent_node, prefix, file, output_tree);
    // A parent is stored before its children, so the first entry is the root of this tree.
    // WriteTreeToXML starts from that entry.
    new_tree->nodes.push_back(node);

    if(node->type() != NodeType::SUBTREE)
    {
      for(auto child = element->FirstChildElement(); child; child = child->NextSiblingElement())
      {
        // The prefix is passed on unchanged: paths show the SubTrees a node is in, not the control
        // nodes or decorators above it.
        recursive_step(node, prefix, child);
      }
      return;
    }

    const std::string subtree_ID = element->Attribute("ID");
    // recursivelyCreateSubtree would also notice the missing tree, but here the error can give the
    // line of the <SubTree> that asks for it.
    if(tree_roots.count(subtree_ID) == 0)
    {
      ThrowError(file, element->GetLineNum(),
                 StrCat("<SubTree> refers to the tree [", subtree_ID, "], which was not loaded"));
    }
    auto new_bb = Blackboard::create(blackboard);
    bool do_autoremap = false;
    std::map<std::string, std::string> subtree_remapping;

    for(const XMLAttribute* attr = element->FirstAttribute(); attr; attr = attr->Next())
    {
      const std::string attr_name = attr->Name();
      std::string attr_value = attr->Value();
      // "{=}" stands for the entry of the same name in the parent: target="{=}" becomes
      // "{target}".
      if(attr_value == "{=}")
      {
        attr_value = StrCat("{", attr_name, "}");
      }
      if(attr_name == "_autoremap")
      {
        try
        {
          do_autoremap = convertFromString<bool>(attr_value);
        }
        catch(const RuntimeError& err)
        {
          ThrowError(file, element->GetLineNum(), StrCat("[_autoremap]: ", err.what()));
        }
        new_bb->enableAutoRemapping(do_autoremap);
        continue;
      }
      if(!IsAllowedPortName(attr_name))
      {
        continue;
      }
      subtree_remapping.insert({ attr_name, attr_value });
    }

    // A model of the subtree names the ports it needs: those left out take
    // their default or are an error.
    auto model_it = subtree_models.find(subtree_ID);
    // With automatic remapping on, ports left out are not filled from the model or reported as
    // missing.
    if(model_it != subtree_models.end() && !do_autoremap)
    {
      for(const auto& [port_name, default_value] : model_it->second)
      {
        if(subtree_remapping.count(port_name) != 0)
        {
          continue;
        }
        // Take a model with the port goal without default and speed with default "1.5". A
        // <SubTree> that gives only goal gets speed="1.5"; one that gives only speed ends here.
        if(default_value.empty())
        {
          ThrowError(file, element->GetLineNum(),
                     StrCat("In the <TreeNodesModel> the <Subtree ID=\"", subtree_ID,
                            "\"> is defining a mandatory port called [", port_name,
                            "], but you are not remapping it."));
        }
        subtree_remapping.insert({ port_name, default_value });
      }
    }

    for(const auto& [attr_name, attr_value] : subtree_remapping)
    {
      StringView port_name;
      // On success port_name is the key without its braces: goal="{target}" ties goal in the
      // subtree to target in the parent.
      if(TreeNode::isBlackboardPointer(attr_value, &port_name))
      {
        new_bb->addSubtreeRemapping(attr_name, port_name);
      }
      else
      {
        // A literal is the subtree's own value: never written to the parent.
        new_bb->enableAutoRemapping(false);
        new_bb->set(attr_name, attr_value);
        // Back to what the XML asked for, since the subtree's nodes are created next and their
        // keys must follow that setting.
        new_bb->enableAutoRemapping(do_autoremap);
      }
    }

    const std::string& subtree_path = node->config().path;
    // Comes last because createNodeFromXML looks up and creates entries in new_bb, so the
    // remappings and literals must be in place. A SubTree with the path "left" gives its nodes the
    // prefix "left/", as in "left/Move".
    recursivelyCreateSubtree(subtree_ID, subtree_path, subtree_path + "/", output_tree, new_bb,
                             node, depth + 1);
  };

  // verifyTree has made sure that this child exists and is the only one.
  recursive_step(root_node, prefix_path, it->second.element->FirstChildElement());
}

// Not raised through ThrowError because no single line is at fault: the message names the main
// tree and its file first, and then the element at which the count ran over.
void XMLParser::PImpl::throwTooManyNodes(const std::string& tree_ID, const XMLElement* element,
                                         const std::string& file) const
{
  // The lookup finds its entry: nodes are counted only after recursivelyCreateSubtree has found
  // the main tree in tree_roots.
  const std::string& main_file = tree_roots.at(instantiating_tree).file;
  std::string msg;
  if(!main_file.empty())
  {
    msg = StrCat("In file [", main_file, "]: ");
  }
  std::string where = StrCat("a <", element->Name(), "> of the tree [", tree_ID, "] at line ",
                             std::to_string(element->GetLineNum()));
  // The second file is named only if it differs from the main tree's file, which the message
  // already gives.
  if(file != main_file && !file.empty())
  {
    where += StrCat(" of [", file, "]");
  }
  msg += StrCat("The tree [", instantiating_tree, "] has more than ", std::to_string(kMaxTreeNodes),
                " nodes once its SubTrees are expanded: the build stopped at node ",
                std::to_string(instantiated_nodes), ", ", where);
  throw RuntimeError(msg);
}

//------------------------------------------------------------------------

namespace
{

// Writes a node and its descendants from the live objects, not from the XML they came from, so
// defaults filled in by createNodeFromXML appear as ordinary attributes.
void addNodeToXML(XMLDocument& doc, XMLElement* parent_elem, const TreeNode& node,
                  bool add_metadata)
{
  XMLElement* elem = doc.NewElement(node.registrationName().c_str());
  if(node.type() == NodeType::SUBTREE)
  {
    elem->SetAttribute("ID", static_cast<const SubTreeNode&>(node).subtreeID().c_str());
  }
  elem->SetAttribute("name", node.name().c_str());
  if(add_metadata)
  {
    elem->SetAttribute("_uid", node.UID());
    if(node.type() == NodeType::SUBTREE)
    {
      // Equals the _fullpath on the <BehaviorTree> of this instance, so a reader can match the two
      // even when one tree is used several times.
      elem->SetAttribute("_fullpath", node.config().path.c_str());
    }
  }
  for(const auto& [port, value] : node.config().input_ports)
  {
    elem->SetAttribute(port.c_str(), value.c_str());
  }
  for(const auto& [port, value] : node.config().output_ports)
  {
    // A port in both maps is written once, with its input value; without the test the output value
    // would replace it.
    if(node.config().input_ports.count(port) == 0)
    {
      elem->SetAttribute(port.c_str(), value.c_str());
    }
  }
  parent_elem->InsertEndChild(elem);

  // The nodes of a subtree are written in their own <BehaviorTree>.
  if(auto control = dynamic_cast<const ControlNode*>(&node))
  {
    for(const auto* child : control->children())
    {
      addNodeToXML(doc, elem, *child, add_metadata);
    }
  }
  else if(auto decorator = dynamic_cast<const DecoratorNode*>(&node))
  {
    // The child of a SubTree node is the root of another entry in tree.subtrees and would
    // otherwise be written a second time here.
    if(node.type() != NodeType::SUBTREE && decorator->child())
    {
      addNodeToXML(doc, elem, *decorator->child(), add_metadata);
    }
  }
}

// Gives the same three names that loadSubtreeModels accepts when it reads a model.
const char* portElementName(PortDirection direction)
{
  switch(direction)
  {
    case PortDirection::INPUT:
      return "input_port";
    case PortDirection::OUTPUT:
      return "output_port";
    case PortDirection::INOUT:
      return "inout_port";
  }
  return "inout_port";
}

}  // namespace

// Writes one <BehaviorTree> per instance, so a tree used by two <SubTree> nodes appears twice with
// the same ID, and the metadata tells the copies apart. The models of the node types follow after
// the trees.
std::string WriteTreeToXML(const Tree& tree, bool add_metadata, bool add_builtin_models)
{
  XMLDocument doc;
  XMLElement* root = doc.NewElement("root");
  root->SetAttribute("BTCPP_format", "4");
  if(!tree.subtrees.empty())
  {
    root->SetAttribute("main_tree_to_execute", tree.subtrees.front()->tree_ID.c_str());
  }
  doc.InsertFirstChild(root);

  for(const auto& subtree : tree.subtrees)
  {
    XMLElement* tree_elem = doc.NewElement("BehaviorTree");
    tree_elem->SetAttribute("ID", subtree->tree_ID.c_str());
    if(add_metadata)
    {
      tree_elem->SetAttribute("_fullpath", subtree->instance_name.c_str());
    }
    root->InsertEndChild(tree_elem);
    if(!subtree->nodes.empty())
    {
      addNodeToXML(doc, tree_elem, *subtree->nodes.front(), add_metadata);
    }
  }

  // Built once, on the first call, and used just to learn which IDs are built in.
  static const BehaviorTreeFactory builtin_factory;
  const auto& builtins = builtin_factory.builtinNodes();

  XMLElement* models = doc.NewElement("TreeNodesModel");
  // Sorted by ID, as the ports are by name below, so the output does not depend on the order in
  // which the manifests are stored.
  std::map<std::string, const TreeNodeManifest*> sorted;
  for(const auto& [id, manifest] : tree.manifests)
  {
    if(add_builtin_models || builtins.count(id) == 0)
    {
      sorted[id] = &manifest;
    }
  }
  for(const auto& [id, manifest] : sorted)
  {
    if(manifest->type == NodeType::SUBTREE)
    {
      continue;
    }
    XMLElement* model = doc.NewElement(toStr(manifest->type).c_str());
    model->SetAttribute("ID", id.c_str());
    std::map<std::string, const PortInfo*> ports;
    for(const auto& [name, info] : manifest->ports)
    {
      ports[name] = &info;
    }
    for(const auto& [name, info] : ports)
    {
      XMLElement* port = doc.NewElement(portElementName(info->direction()));
      port->SetAttribute("name", name.c_str());
      // A port whose type is void has no type to name, so the attribute is left out.
      if(info->type() != typeid(void))
      {
        port->SetAttribute("type", info->typeName().c_str());
      }
      if(!info->defaultValueString().empty())
      {
        port->SetAttribute("default", info->defaultValueString().c_str());
      }
      if(!info->description().empty())
      {
        port->SetText(info->description().c_str());
      }
      model->InsertEndChild(port);
    }
    models->InsertEndChild(model);
  }
  root->InsertEndChild(models);

  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating zero, which must not become part of the string.
  return std::string(printer.CStr(), size_t(printer.CStrSize() - 1));
}

}  // namespace BT
