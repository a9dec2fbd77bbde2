// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A tree whose SubTrees expand past 100000 nodes is refused while it is
// built, with an error naming the file and the count; one at the limit builds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_nodes_fixture.h"

namespace
{

namespace fs = std::filesystem;

std::string repeated(const std::string& element, size_t times)
{
  std::string out;
  for(size_t i = 0; i < times; i++)
  {
    out += element;
  }
  return out;
}

// Main: a Sequence of `blocks` SubTrees and `extra` AlwaysSuccess; each block
// a Sequence of `leaves` AlwaysSuccess. Nodes: 1 + blocks * (2 + leaves) + extra.
std::string blocksTree(size_t blocks, size_t leaves, size_t extra)
{
  return R"(<root BTCPP_format="4" main_tree_to_execute="Main">)"
         R"(<BehaviorTree ID="Main"><Sequence>)" +
         repeated(R"(<SubTree ID="Block"/>)", blocks) + repeated("<AlwaysSuccess/>", extra) +
         R"(</Sequence></BehaviorTree><BehaviorTree ID="Block"><Sequence>)" +
         repeated("<AlwaysSuccess/>", leaves) + "</Sequence></BehaviorTree></root>";
}

// `levels` trees, each a Sequence of ten SubTrees of the next: 10^levels
// leaves from a file of a few kilobytes.
std::string nestedTree(int levels)
{
  std::string xml = R"(<root BTCPP_format="4" main_tree_to_execute="L0">)";
  for(int level = 0; level < levels; level++)
  {
    xml += "<BehaviorTree ID=\"L" + std::to_string(level) + "\"><Sequence>" +
           repeated("<SubTree ID=\"L" + std::to_string(level + 1) + "\"/>", 10) +
           "</Sequence></BehaviorTree>";
  }
  xml +=
      "<BehaviorTree ID=\"L" + std::to_string(levels) + "\"><AlwaysSuccess/></BehaviorTree></root>";
  return xml;
}

class TreeSizeLimit : public ::testing::Test
{
protected:
  TreeSizeLimit()
  {
    bt_test::registerTestNodes(factory_);
    fs::create_directories(dir_);
  }

  ~TreeSizeLimit() override
  {
    fs::remove_all(dir_);
  }

  std::string write(const std::string& name, const std::string& xml)
  {
    const fs::path path = dir_ / name;
    std::ofstream(path) << xml;
    return path.string();
  }

  std::string errorOf(const std::string& path)
  {
    try
    {
      (void)factory_.createTreeFromFile(path);
    }
    catch(const BT::RuntimeError& err)
    {
      return err.what();
    }
    return "no error";
  }

  static size_t nodeCount(const BT::Tree& tree)
  {
    size_t count = 0;
    for(const auto& subtree : tree.subtrees)
    {
      count += subtree->nodes.size();
    }
    return count;
  }

  BT::BehaviorTreeFactory factory_;
  const fs::path dir_ =
      fs::temp_directory_path() / ("bt_tree_size_limit_" + std::to_string(getpid()));
};

TEST_F(TreeSizeLimit, TreeOfExactlyTheLimitBuildsAndTicks)
{
  // 1 + 369 * 271 = 100000 nodes.
  auto tree = factory_.createTreeFromFile(write("limit.xml", blocksTree(369, 269, 0)));
  EXPECT_EQ(nodeCount(tree), 100000u);
  EXPECT_EQ(tree.tickWhileRunning(), BT::NodeStatus::SUCCESS);
}

TEST_F(TreeSizeLimit, OneNodeMoreIsRefusedNamingTheFileAndTheCount)
{
  struct Case
  {
    const char* file;
    std::string xml;
    std::string stopped_at;
  };
  const Case cases[] = {
    { "one_more.xml", blocksTree(369, 269, 1), "a <AlwaysSuccess> of the tree [Main]" },
    { "nested.xml", nestedTree(6), "of the tree [L" },
  };
  for(const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    const std::string path = write(c.file, c.xml);
    const std::string error = errorOf(path);
    const std::string expected = "In file [" + path + "]: The tree [" +
                                 (c.xml.find("\"L0\"") != std::string::npos ? "L0" : "Main") +
                                 "] has more than 100000 nodes once its SubTrees are expanded: "
                                 "the build stopped at node 100001, ";
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_NE(error.find(c.stopped_at), std::string::npos) << error;
  }
  EXPECT_LT(nestedTree(6).size(), 3000u) << "the file that expands is small";
}

TEST_F(TreeSizeLimit, TheCountStartsAfreshForEveryTree)
{
  // Two trees of 50001 nodes each from one factory: neither passes the limit.
  const std::string path = write("half.xml", blocksTree(250, 198, 0));
  for(int i = 0; i < 2; i++)
  {
    auto tree = factory_.createTreeFromFile(path);
    EXPECT_EQ(nodeCount(tree), 50001u);
  }
}

TEST_F(TreeSizeLimit, TextTreesAreLimitedToo)
{
  try
  {
    (void)factory_.createTreeFromText(nestedTree(5));
    FAIL() << "a tree of 10^5 leaves was built";
  }
  catch(const BT::RuntimeError& err)
  {
    EXPECT_EQ(std::string(err.what()).rfind("The tree [L0] has more than 100000 nodes", 0), 0u)
        << err.what();
  }
}

}  // namespace
