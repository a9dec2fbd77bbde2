// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The count of a tree file's nodes before the factory builds it: the count the
// factory would reach, and the refusals, on files written for each case.
#include <behaviortree_cpp/bt_factory.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tree_node_count.hpp"

namespace
{

namespace fs = std::filesystem;

// Says what is asked of the real factory once the count has been checked. kNotAsked also serves a
// tree that another case already builds: ExactlyAtTheLimit uses the same file as NestedSubTrees.
enum class Factory {
  kBuildsTheSameCount,  // the factory builds the tree: its node count must match
  kFails,               // the factory cannot build it (and reports why itself)
  kNotAsked,            // refused: a factory without a limit would build it for ever
};

struct CountCase
{
  // Used both as the test's suffix and in its directory name, so it must be unique and made of
  // letters, digits and underscores.
  const char * name;
  // Name below the case's directory and text; the node is given the first.
  std::vector<std::pair<std::string, std::string>> files;
  // The limit is inclusive: a tree of 12 nodes passes with 12 and is refused with 11.
  std::size_t max_nodes;
  // After a refusal this is where the count stopped: one past the limit for a tree that is too
  // large, or the nodes up to and including the SubTree that closes a recursion. It is 0 when the
  // files could not be loaded.
  std::size_t nodes;
  // Empty: no refusal. "{dir}" stands for the case's directory.
  std::string refusal;
  Factory factory;
};

// With main null the attribute is left out, as for included files and for files with a single
// tree.
std::string Root(const std::string & inner, const char * main = nullptr)
{
  std::string root = R"(<root BTCPP_format="4")";
  if (main != nullptr) {
    root += std::string(" main_tree_to_execute=\"") + main + "\"";
  }
  return root + ">" + inner + "</root>";
}

std::string Tree(const std::string & id, const std::string & body)
{
  return "<BehaviorTree ID=\"" + id + "\">" + body + "</BehaviorTree>";
}

// Each SubTree tag is a node of its own on top of the tree it expands to, so two copies of a tree
// of 4 nodes add 10.
std::string SubTrees(const std::string & id, int copies)
{
  std::string out;
  for (int i = 0; i < copies; i++) {
    out += "<SubTree ID=\"" + id + "\"/>";
  }
  return out;
}

// `levels` trees, each a Sequence of ten SubTrees of the next: 10^levels leaves.
std::string FanOut(int levels)
{
  std::string inner;
  // The file grows by one tree per level while the expansion grows tenfold: 30 levels take 31
  // trees and 300 SubTree tags. FanOut(2) would have 100 leaves.
  for (int level = 0; level < levels; level++) {
    inner += Tree(
      "L" + std::to_string(level),
      "<Sequence>" + SubTrees("L" + std::to_string(level + 1), 10) + "</Sequence>");
  }
  inner += Tree("L" + std::to_string(levels), "<AlwaysSuccess/>");
  return Root(inner, "L0");
}

// Files 0 to `levels`, each including the next one twice.
std::vector<std::pair<std::string, std::string>> IncludeFanOut(int levels)
{
  std::vector<std::pair<std::string, std::string>> files;
  for (int level = 0; level < levels; level++) {
    const std::string next = "<include path=\"f" + std::to_string(level + 1) + ".xml\"/>";
    // Only file 0 holds the tree Main; the others contribute nothing but includes. The loads
    // double at each level, so 12 levels are 13 files on disk but 8191 loads if nothing stops
    // them.
    files.emplace_back(
      "f" + std::to_string(level) + ".xml",
      Root(next + next + (level == 0 ? Tree("Main", "<AlwaysSuccess/>") : ""), "Main"));
  }
  files.emplace_back("f" + std::to_string(levels) + ".xml", Root(""));
  return files;
}

class TreeNodeCountTest : public ::testing::TestWithParam<CountCase>
{
protected:
  void SetUp() override
  {
    // The process id and the case name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("tree_node_count_" + std::to_string(::getpid()) + "_" + GetParam().name);
    // Clears what an earlier process with the same id may have left; a directory that does not
    // exist is no error.
    fs::remove_all(dir_);
    for (const auto & [name, text] : GetParam().files) {
      const fs::path path = dir_ / name;
      // Creates the case's directory itself as well as any below it, such as the one for
      // sub/more.xml.
      fs::create_directories(path.parent_path());
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before anything reads it.
      std::ofstream(path) << text;
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The first file is the entry point and the rest are reached through its includes, so a case
  // needs at least one file and their order matters.
  std::string MainFile() const { return (dir_ / GetParam().files.front().first).string(); }

  std::string Expanded(std::string text) const
  {
    // Replaces every occurrence, since a refusal can name two files. The search restarts at the
    // front each time, which ends as long as the directory's path does not itself contain the
    // placeholder.
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
      text.replace(at, 5, dir_.string());
    }
    return text;
  }

  fs::path dir_;
};

TEST_P(TreeNodeCountTest, CountsAsTheFactoryBuildsAndRefusesBeyondTheLimits)
{
  const auto & c = GetParam();
  const auto count = vantrelo_arm::CountTreeNodes(MainFile(), c.max_nodes);
  // Compared in full even when no refusal is expected, so an unexpected one fails the case and
  // shows its text.
  EXPECT_EQ(count.refusal, Expanded(c.refusal));
  EXPECT_EQ(count.nodes, c.nodes);

  // Must come before the factory is used: building a recursive tree or the large fan-out would not
  // end.
  if (c.factory == Factory::kNotAsked) {
    return;
  }
  BT::BehaviorTreeFactory factory;
  if (c.factory == Factory::kFails) {
    EXPECT_THROW(factory.createTreeFromFile(MainFile()), std::exception);
    return;
  }
  const BT::Tree tree = factory.createTreeFromFile(MainFile());
  std::size_t built = 0;
  // The factory keeps the nodes of each expanded tree apart, with a SubTree node belonging to the
  // tree that contains it. For the nested trees that is 4 for Main, 2 x 3 for A and 2 x 1 for B,
  // 12 in all.
  for (const auto & subtree : tree.subtrees) {
    built += subtree->nodes.size();
  }
  EXPECT_EQ(built, c.nodes);
}

// Main: Sequence, 2 x (SubTree + A), AlwaysSuccess; A: Sequence, AlwaysSuccess,
// SubTree + B; B: AlwaysFailure. A has 4 nodes, Main 1 + 2 x 5 + 1.
std::string NestedTrees()
{
  return Root(
    Tree("Main", "<Sequence>" + SubTrees("A", 2) + "<AlwaysSuccess/></Sequence>") +
      Tree("A", "<Sequence><AlwaysSuccess/><SubTree ID=\"B\"/></Sequence>") +
      Tree("B", "<AlwaysFailure/>"),
    "Main");
}

// Main: Sequence and three SubTrees of A (4 nodes each), 16 nodes: with a limit
// of 10 the 11th is the third AlwaysSuccess of the second A, on line 3.
std::string ThreeCopies()
{
  return Root(
    Tree("Main", "<Sequence>" + SubTrees("A", 3) + "</Sequence>") +
      "\n<BehaviorTree ID=\"A\"><Sequence><AlwaysSuccess/><AlwaysSuccess/>\n"
      "<AlwaysSuccess/></Sequence></BehaviorTree>",
    "Main");
}

const char kBombRefusal[] =
  "In file [{dir}/bomb.xml]: The tree [L0] has more than 100000 nodes once its SubTrees are "
  "expanded: the build stopped at node 100001, a <AlwaysSuccess> of the tree [L30] at line 1";

// The expected counts follow build order. With a limit of 6 and three SubTrees of Other, Main's
// Sequence is 1, the first SubTree and its tree are 2 to 5, the second SubTree is 6, and node 7 is
// the Sequence in the included file. In the recursion through B the nodes are Sequence, SubTree,
// Inverter and the SubTree back to A, which makes 4. A SubTree with an unknown ID still counts as
// one node.
INSTANTIATE_TEST_SUITE_P(
  Files, TreeNodeCountTest,
  ::testing::Values(
    CountCase{
      "PlainTree",
      {{"plain.xml", Root(Tree(
                       "Main",
                       "<Sequence><AlwaysSuccess/><AlwaysFailure/>"
                       "<Inverter><AlwaysSuccess/></Inverter></Sequence>"))}},
      100000,
      5,
      "",
      Factory::kBuildsTheSameCount},
    CountCase{
      "NestedSubTrees",
      {{"nested.xml", NestedTrees()}},
      100000,
      12,
      "",
      Factory::kBuildsTheSameCount},
    CountCase{
      "IncludesFromTheIncludingFilesDirectory",
      {{"main.xml", Root(
                      "<include path=\"sub/more.xml\"/>" +
                        Tree("Main", "<Sequence>" + SubTrees("More", 2) + "</Sequence>"),
                      "Main")},
       {"sub/more.xml",
        Root(
          "<include path=\"../leaf.xml\"/>" +
          Tree("More", "<Sequence><SubTree ID=\"Leaf\"/><AlwaysSuccess/></Sequence>"))},
       {"leaf.xml", Root(Tree("Leaf", "<Inverter><AlwaysFailure/></Inverter>"))}},
      100000,
      // More: Sequence, SubTree + Leaf (2), AlwaysSuccess = 5; Main: 1 + 2 x 6.
      13,
      "",
      Factory::kBuildsTheSameCount},
    CountCase{"ExactlyAtTheLimit", {{"nested.xml", NestedTrees()}}, 12, 12, "", Factory::kNotAsked},
    CountCase{
      "OneNodePastTheLimit",
      {{"nested.xml", NestedTrees()}},
      11,
      12,
      "In file [{dir}/nested.xml]: The tree [Main] has more than 11 nodes once its SubTrees are "
      "expanded: the build stopped at node 12, a <AlwaysSuccess> of the tree [Main] at line 1",
      Factory::kNotAsked},
    CountCase{
      "KeptSizeCarryingPastTheLimitIsWalkedToTheNode",
      {{"copies.xml", ThreeCopies()}},
      10,
      11,
      "In file [{dir}/copies.xml]: The tree [Main] has more than 10 nodes once its SubTrees are "
      "expanded: the build stopped at node 11, a <AlwaysSuccess> of the tree [A] at line 3",
      Factory::kNotAsked},
    CountCase{
      "NodePastTheLimitInAnIncludedFile",
      {{"main.xml", Root(
                      "<include path=\"other.xml\"/>" +
                        Tree("Main", "<Sequence>" + SubTrees("Other", 3) + "</Sequence>"),
                      "Main")},
       {"other.xml", Root(Tree("Other", "<Sequence><AlwaysSuccess/><AlwaysSuccess/></Sequence>"))}},
      6,
      7,
      "In file [{dir}/main.xml]: The tree [Main] has more than 6 nodes once its SubTrees are "
      "expanded: the build stopped at node 7, a <Sequence> of the tree [Other] at line 1 of "
      "[{dir}/other.xml]",
      Factory::kNotAsked},
    CountCase{
      "FanOutOfTenToTheThirtyIsCountedOnlyToTheLimit",
      {{"bomb.xml", FanOut(30)}},
      100000,
      100001,
      kBombRefusal,
      Factory::kNotAsked},
    CountCase{
      "RecursiveSubTree",
      {{"recursive.xml",
        Root(Tree("A", "<Sequence><AlwaysSuccess/><SubTree ID=\"A\"/></Sequence>"), "A")}},
      100000,
      3,
      "In file [{dir}/recursive.xml]: The tree [A] contains itself: a <SubTree> of the tree [A] "
      "at line 1 expands it again, without end",
      Factory::kNotAsked},
    CountCase{
      "RecursionThroughAnotherTree",
      {{"recursive.xml", Root(
                           Tree("A", "<Sequence>" + SubTrees("B", 2) + "</Sequence>") +
                             Tree("B", "<Inverter><SubTree ID=\"A\"/></Inverter>"),
                           "A")}},
      100000,
      4,
      "In file [{dir}/recursive.xml]: The tree [A] contains itself: a <SubTree> of the tree [B] "
      "at line 1 expands it again, without end",
      Factory::kNotAsked},
    CountCase{
      "MissingSubTreeIdIsLeftToTheFactory",
      {{"missing.xml",
        Root(Tree("Main", "<Sequence><AlwaysSuccess/><SubTree ID=\"Nowhere\"/></Sequence>"))}},
      100000,
      3,
      "",
      Factory::kFails},
    CountCase{
      "UnreadableXmlIsLeftToTheFactory",
      {{"broken.xml", "<root BTCPP_format=\"4\"><BehaviorTree ID=\"Main\">"}},
      100000,
      0,
      "",
      Factory::kFails},
    CountCase{
      "FileIncludingItselfThroughAnother",
      {{"a.xml", Root("<include path=\"b.xml\"/>" + Tree("Main", "<AlwaysSuccess/>"), "Main")},
       {"b.xml", Root("<include path=\"./a.xml\"/>")}},
      100000,
      0,
      "The file [{dir}/a.xml] includes itself",
      Factory::kNotAsked},
    CountCase{
      "IncludesDoublingTwelveTimes", IncludeFanOut(12), 100000, 0,
      "In file [{dir}/f0.xml]: its <include>s load more than 1000 files: the load stopped at "
      "[{dir}/f12.xml]",
      Factory::kNotAsked}),
  [](const auto & info) { return std::string(info.param.name); });

}  // namespace
