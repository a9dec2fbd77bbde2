// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Building trees: registration, plug-ins, XML files with includes and
// subtrees, the errors of bad trees, and the tree as a movable value.
#include <gtest/gtest.h>

#include "behaviortree_cpp/xml_parsing.h"
#include "test_nodes_fixture.h"

namespace
{

using BT::NodeStatus;

// Writes "value" (an int) to "out".
class WriteInt : public BT::SyncActionNode
{
public:
  WriteInt(const std::string& name, const BT::NodeConfig& config) : SyncActionNode(name, config) {}

  static BT::PortsList providedPorts()
  {
    return { BT::InputPort<int>("value"), BT::OutputPort<int>("out") };
  }

  BT::NodeStatus tick() override
  {
    // The result holds either the value or the text of an error, so it has to be tested before
    // value() is used.
    auto value = getInput<int>("value");
    if(!value)
    {
      // Turns the error text into an exception that leaves the tick.
      // MissingInputPortIsReportedWhenRead relies on this text coming through.
      throw BT::RuntimeError(value.error());
    }
    setOutput("out", value.value());
    return NodeStatus::SUCCESS;
  }
};

// out = a + b
class Add : public BT::SyncActionNode
{
public:
  Add(const std::string& name, const BT::NodeConfig& config) : SyncActionNode(name, config) {}

  // "b" has the default 100, used when the XML does not give the port. With a=5 and no "b" the sum
  // is 105.
  static BT::PortsList providedPorts()
  {
    return { BT::InputPort<int>("a"), BT::InputPort<int>("b", 100, "second operand"),
             BT::OutputPort<int>("out") };
  }

  BT::NodeStatus tick() override
  {
    setOutput("out", getInput<int>("a").value() + getInput<int>("b").value());
    return NodeStatus::SUCCESS;
  }
};

// Both ports are strings, which serves two purposes below: it shows values as text, and it clashes
// with the int port of WriteInt when the two share a key.
class CopyString : public BT::SyncActionNode
{
public:
  CopyString(const std::string& name, const BT::NodeConfig& config) : SyncActionNode(name, config)
  {}

  static BT::PortsList providedPorts()
  {
    return { BT::InputPort<std::string>("in"), BT::OutputPort<std::string>("out") };
  }

  BT::NodeStatus tick() override
  {
    setOutput("out", getInput<std::string>("in").value());
    return NodeStatus::SUCCESS;
  }
};

// A node constructed with an extra argument.
class ReturnsGiven : public BT::SyncActionNode
{
public:
  // The third argument does not come from the XML. It is handed over at registration and passed on
  // when a node is built.
  ReturnsGiven(const std::string& name, const BT::NodeConfig& config, NodeStatus given)
    : SyncActionNode(name, config), given_(given)
  {}

  static BT::PortsList providedPorts()
  {
    return {};
  }

  BT::NodeStatus tick() override
  {
    return given_;
  }

private:
  NodeStatus given_;
};

// Gives each test its own factory, so that what one test registers cannot reach another.
// ReturnsGiven is left out because it needs its extra argument.
BT::BehaviorTreeFactory makeFactory()
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<WriteInt>("WriteInt");
  factory.registerNodeType<Add>("Add");
  factory.registerNodeType<CopyString>("CopyString");
  bt_test::registerTestNodes(factory);
  return factory;
}

// Returns the text of a library exception, or "no error" when f returns normally. Other exception
// types are not caught and fail the test. A search for an expected fragment fails on "no error",
// so a call that should throw but does not is noticed.
std::string errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch(const BT::BehaviorTreeException& e)
  {
    return e.what();
  }
  return "no error";
}

TEST(Factory, SubtreeWithRemappedPortsAndLiterals)
{
  auto factory = makeFactory();
  auto bb = BT::Blackboard::create();
  // WriteInt puts 5 in "outer". Sub sees it as "inner", adds 10 and writes 15 through "result" to
  // "sub_result". Auto has no explicit mapping, but with _autoremap it finds "outer" by name and
  // writes 5 + 1 = 6 to "auto_result" in the same way.
  auto tree = factory.createTreeFromText(R"(
<root BTCPP_format="4" main_tree_to_execute="Main">
  <BehaviorTree ID="Main">
    <Sequence>
      <WriteInt value="5" out="{outer}"/>
      <SubTree ID="Sub" name="sub_instance" inner="{outer}" result="{sub_result}" greeting="hello"/>
      <SubTree ID="Auto" _autoremap="true"/>
    </Sequence>
  </BehaviorTree>
  <BehaviorTree ID="Sub">
    <Sequence>
      <Add a="{inner}" b="10" out="{result}"/>
      <Add a="{inner}" out="{with_default}"/>
      <CopyString in="{greeting}" out="{seen_greeting}"/>
    </Sequence>
  </BehaviorTree>
  <BehaviorTree ID="Auto">
    <Add a="{outer}" b="1" out="{auto_result}"/>
  </BehaviorTree>
  <TreeNodesModel>
    <Action ID="Add"/>
  </TreeNodesModel>
</root>)",
                                         bb);

  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::SUCCESS);
  // Compares pointers: the tree works on the very blackboard it was given, which is why the
  // results can be read from bb.
  EXPECT_EQ(tree.rootBlackboard(), bb);
  EXPECT_EQ(bb->get<int>("outer"), 5);
  EXPECT_EQ(bb->get<int>("sub_result"), 15);
  EXPECT_EQ(bb->get<int>("auto_result"), 6);

  // ASSERT because the line below indexes the list. The main tree comes first, then the two
  // subtrees in the order of the XML.
  ASSERT_EQ(tree.subtrees.size(), 3u);
  const auto& sub = tree.subtrees[1];
  EXPECT_EQ(sub->tree_ID, "Sub");
  EXPECT_EQ(sub->instance_name, "sub_instance");
  // Unmapped keys and literals stay in the subtree's own blackboard.
  EXPECT_FALSE(bb->getEntry("seen_greeting"));
  EXPECT_FALSE(bb->getEntry("with_default"));
  EXPECT_EQ(sub->blackboard->get<std::string>("seen_greeting"), "hello");
  // No "b" was given in that node, so the default applies: 5 + 100 = 105.
  EXPECT_EQ(sub->blackboard->get<int>("with_default"), 105);
  // The path starts with the instance name given in the XML, not with the tree ID.
  EXPECT_EQ(sub->nodes.front()->fullPath(), "sub_instance/Sequence");
}

TEST(Factory, SubtreeModelNamesMandatoryPortsAndDefaults)
{
  auto factory = makeFactory();
  // Shared by both trees of this test. The model lists "target" without a default, which makes it
  // mandatory, and "speed" with the default 3, which makes it optional.
  const std::string models = R"(
  <BehaviorTree ID="Move">
    <Sequence>
      <CopyString in="{target}" out="{seen_target}"/>
      <CopyString in="{speed}" out="{seen_speed}"/>
    </Sequence>
  </BehaviorTree>
  <TreeNodesModel>
    <SubTree ID="Move">
      <input_port name="target"/>
      <input_port name="speed" default="3"/>
    </SubTree>
  </TreeNodesModel>)";
  auto with_target = factory.createTreeFromText(
      R"(<root BTCPP_format="4" main_tree_to_execute="Main"><BehaviorTree ID="Main">)"
      R"(<SubTree ID="Move" target="home"/></BehaviorTree>)" +
      models + "</root>");
  EXPECT_EQ(with_target.tickWhileRunning(), NodeStatus::SUCCESS);
  const auto& sub_bb = with_target.subtrees[1]->blackboard;
  EXPECT_EQ(sub_bb->get<std::string>("seen_target"), "home");
  // The default from the model arrives in the subtree although the SubTree element does not
  // mention "speed". It is compared as text because CopyString reads a string.
  EXPECT_EQ(sub_bb->get<std::string>("seen_speed"), "3");

  const std::string error = errorOf([&] {
    (void)factory.createTreeFromText(
        "<root BTCPP_format=\"4\" main_tree_to_execute=\"Main\">\n<BehaviorTree ID=\"Main\">\n"
        "<SubTree ID=\"Move\"/></BehaviorTree>" +
        models + "</root>");
  });
  EXPECT_NE(error.find("Error at line 3: -> In the <TreeNodesModel> the <Subtree ID=\"Move\"> is "
                       "defining a mandatory port called [target], but you are not remapping it."),
            std::string::npos)
      << error;
}

TEST(Factory, RegistersNodesWithExtraConstructorArgumentsAndFunctions)
{
  BT::BehaviorTreeFactory factory;
  // NodeStatus::FAILURE is kept with the registration and becomes the constructor's third
  // argument.
  factory.registerNodeType<ReturnsGiven>("GivenFailure", NodeStatus::FAILURE);
  int calls = 0;
  factory.registerSimpleAction("CountCalls", [&](BT::TreeNode&) {
    calls++;
    return NodeStatus::SUCCESS;
  });
  // A function cannot declare ports the way a class does, so they are passed as the last argument.
  // The getInput call in the lambda depends on "value" being listed there.
  factory.registerSimpleCondition(
      "IsPositive",
      [](BT::TreeNode& node) {
        return node.getInput<int>("value").value() > 0 ? NodeStatus::SUCCESS : NodeStatus::FAILURE;
      },
      { BT::InputPort<int>("value") });

  // The first three children succeed: the counter does by itself, 3 is positive, and the Inverter
  // turns the given failure around. The last condition sees -1 and fails, so the Sequence fails.
  auto tree = factory.createTreeFromText(bt_test::treeXML(
      "<Sequence><CountCalls/><IsPositive value='3'/><Inverter><GivenFailure/></Inverter>"
      "<IsPositive value='-1'/></Sequence>"));
  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::FAILURE);
  EXPECT_EQ(calls, 1);
  // An ID can be registered once. The second attempt throws, even though class and name are the
  // same and just the extra argument differs.
  EXPECT_THROW(factory.registerNodeType<ReturnsGiven>("GivenFailure", NodeStatus::SUCCESS),
               BT::BehaviorTreeException);
}

TEST(Factory, LoadsNodesFromAPlugin)
{
  BT::BehaviorTreeFactory factory;
  // The path comes from a macro set outside this source. Once the library is loaded, its node can
  // be used in XML like one registered directly.
  factory.registerFromPlugin(BT_TEST_PLUGIN_PATH);
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(bt_test::treeXML("<PluginAction answer='{answer}'/>"), bb);
  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<int>("answer"), 42);

  // A library without the entry point is reported on stdout, not thrown.
  testing::internal::CaptureStdout();
  // This library can be loaded but lacks the function that registers nodes. That case gives a
  // message and no exception, unlike the missing file further down.
  EXPECT_NO_THROW(factory.registerFromPlugin("libzmq.so.5"));
  // GetCapturedStdout() also ends the capture, so it has to follow the call under test.
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find(
          "ERROR loading library [libzmq.so.5]: can't find symbol [BT_RegisterNodesFromPlugin]"),
      std::string::npos);

  const auto error = errorOf([&] { factory.registerFromPlugin("/nonexistent/libnothing.so"); });
  // rfind with position 0 returns 0 only if the message begins with this text.
  EXPECT_EQ(error.rfind("Could not load library: ", 0), 0u) << error;
  EXPECT_NE(error.find("/nonexistent/libnothing.so"), std::string::npos) << error;
}

TEST(Factory, FileWithRelativeIncludeAndRegisteredTrees)
{
  BT::BehaviorTreeFactory factory;
  auto bb = BT::Blackboard::create();
  // The macro has to expand to a string literal, since it is joined with the file name at compile
  // time. "from_included" can be set only if the include is found and its tree runs.
  auto tree = factory.createTreeFromFile(BT_TEST_DATA_DIR "/main_with_include.xml", bb);
  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<int>("from_main"), 3);
  EXPECT_EQ(bb->get<std::string>("from_included"), "done");

  factory.registerBehaviorTreeFromFile(BT_TEST_DATA_DIR "/main_with_include.xml");
  auto names = factory.registeredBehaviorTrees();
  // Sorted first, so the comparison does not depend on the order in which the factory lists its
  // trees.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{ "Included", "MainTree" }));
  // A tree that came from the included file can be built by itself. No blackboard is passed, so
  // the result is read from the one that the tree brings along.
  auto included = factory.createTree("Included");
  EXPECT_EQ(included.tickWhileRunning(), NodeStatus::SUCCESS);
  EXPECT_EQ(included.rootBlackboard()->get<std::string>("from_included"), "done");
}

TEST(Factory, MovedFactoryKeepsItsNodesAndTrees)
{
  BT::BehaviorTreeFactory original;
  // Nodes and a tree are registered before the move, because the test is about both of them
  // reaching the new factory. The original is not used again afterwards.
  bt_test::registerTestNodes(original);
  original.registerBehaviorTreeFromText(bt_test::treeXML("<Count name='a'/>"));
  BT::BehaviorTreeFactory moved(std::move(original));
  auto bb = BT::Blackboard::create();
  auto tree = moved.createTree("Main", bb);
  EXPECT_EQ(tree.tickWhileRunning(), NodeStatus::SUCCESS);
  EXPECT_EQ(bt_test::counter(bb, "a"), 1);
}

TEST(Factory, ErrorsNameTheFileTheLineAndTheCause)
{
  auto factory = makeFactory();
  struct Case
  {
    const char* what;
    std::function<void()> build;
    // Each fragment is searched for separately, so a message may change its other words or the
    // order of its parts without breaking the row.
    std::vector<std::string> expected_parts;
  };
  // Has two trees and names no main one, so the factory cannot tell which to build.
  const std::string two_trees =
      R"(<root BTCPP_format="4"><BehaviorTree ID="A"><AlwaysSuccess/></BehaviorTree>)"
      R"(<BehaviorTree ID="B"><AlwaysSuccess/></BehaviorTree></root>)";
  const std::vector<Case> cases = {
    { "unknown node in a file",
      [&] { (void)factory.createTreeFromFile(BT_TEST_DATA_DIR "/unknown_node.xml"); },
      { "unknown_node.xml", "Error at line 5", "Node not recognized: NoSuchNode" } },
    { "unknown node in a text",
      [&] {
        (void)factory.createTreeFromText(
            "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"M\">\n"
            "<Foo/>\n</BehaviorTree>\n</root>");
      },
      { "Error at line 3", "Node not recognized: Foo" } },
    { "unknown port",
      [&] {
        (void)factory.createTreeFromText(
            "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"M\">\n"
            "<WriteInt value=\"1\" valeu=\"2\"/>\n"
            "</BehaviorTree>\n</root>");
      },
      { "Error at line 3", "Possible typo?", "\"valeu\"", "WriteInt" } },
    { "malformed XML",
      [&] {
        (void)factory.createTreeFromText(
            "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"M\">\n"
            "<Sequence>\n</BehaviorTree>\n</root>");
      },
      { "Error parsing the XML", "Line number=3" } },
    { "missing main tree",
      [&] { (void)factory.createTreeFromText(two_trees); },
      { "[main_tree_to_execute] was not specified correctly" } },
    { "main tree that does not exist",
      [&] {
        (void)factory.createTreeFromText(R"(<root BTCPP_format="4" main_tree_to_execute="C">)"
                                         R"(<BehaviorTree ID="A"><AlwaysSuccess/></BehaviorTree>)"
                                         R"(</root>)");
      },
      { "Can't find a tree with name: C" } },
    { "decorator with two children",
      [&] {
        (void)factory.createTreeFromText(
            bt_test::treeXML("<Inverter><AlwaysSuccess/><AlwaysSuccess/></Inverter>"));
      },
      { "Error at line 1", "The node <Inverter> must have exactly 1 child" } },
    { "port types that clash",
      [&] {
        (void)factory.createTreeFromText(
            bt_test::treeXML("<Sequence><WriteInt value='1' out='{x}'/><CopyString in='{x}' "
                             "out='{y}'/></Sequence>"));
      },
      { "The creation of the tree failed because the port [x] was initially created with type "
        "[int] and, later type [std::string] was used somewhere else." } },
    { "subtree that does not exist",
      [&] {
        (void)factory.createTreeFromText(
            "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"M\">\n"
            "<SubTree ID=\"Nowhere\"/>\n</BehaviorTree>\n</root>");
      },
      { "Error at line 3", "<SubTree> refers to the tree [Nowhere], which was not loaded" } },
    { "tree that contains itself",
      [&] { (void)factory.createTreeFromText(bt_test::treeXML("<SubTree ID='Main'/>")); },
      { "The tree [Main] is nested more than 64 levels deep" } },
    { "missing file",
      [&] { (void)factory.createTreeFromFile("/nonexistent/tree.xml"); },
      { "/nonexistent/tree.xml", "Error parsing the XML" } },
  };

  for(const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // If the build unexpectedly succeeds this is "no error", which contains none of the fragments,
    // so the row fails and shows it.
    const std::string error = errorOf(c.build);
    for(const auto& part : c.expected_parts)
    {
      EXPECT_NE(error.find(part), std::string::npos) << "'" << part << "' not in: " << error;
    }
  }
}

// A port left out of the XML does not stop the tree from being built. The error comes at the first
// tick: getInput fails in WriteInt, its tick throws, and the exception travels out through
// tickWhileRunning().
TEST(Factory, MissingInputPortIsReportedWhenRead)
{
  auto factory = makeFactory();
  auto tree = factory.createTreeFromText(bt_test::treeXML("<WriteInt name='writer'/>"));
  const std::string error = errorOf([&] { (void)tree.tickWhileRunning(); });
  EXPECT_NE(error.find("getInput() of node 'writer' failed because nor the manifest or the XML "
                       "contain the key: [value]"),
            std::string::npos)
      << error;
}

TEST(Tree, IsMovableAndAnEmptyTreeRefusesToTick)
{
  BT::Tree tree;
  // Ticking a tree without nodes gives an error and not a status, while asking for its root node
  // just gives a null pointer.
  EXPECT_EQ(errorOf([&] { (void)tree.tickWhileRunning(); }), "Empty Tree");
  EXPECT_EQ(tree.rootNode(), nullptr);

  auto factory = makeFactory();
  auto bb = BT::Blackboard::create();
  // Assigns over the empty tree, so both move assignment and, on the next line, move construction
  // are used.
  tree = factory.createTreeFromText(bt_test::treeXML("<Count name='a'/>"), bb);
  BT::Tree moved(std::move(tree));
  // A tree that has been moved from behaves like an empty one: it has no root node.
  EXPECT_EQ(tree.rootNode(), nullptr);
  // The nodes still work after two moves, and the counter shows that they use the same blackboard.
  EXPECT_EQ(moved.tickWhileRunning(), NodeStatus::SUCCESS);
  EXPECT_EQ(bt_test::counter(bb, "a"), 1);
}

TEST(Tree, WrittenBackAsXMLWithGrootMetadata)
{
  auto factory = makeFactory();
  // Nodes are numbered across subtrees: Sequence is 1, WriteInt 2, SubTree 3 and AlwaysSuccess 4.
  // The SubTree has no name, so its path is its ID followed by its number, "S::3".
  auto tree = factory.createTreeFromText(
      R"(<root BTCPP_format="4" main_tree_to_execute="Main">
      <BehaviorTree ID="Main"><Sequence><WriteInt value="1" out="{x}"/><SubTree ID="S"/></Sequence></BehaviorTree>
      <BehaviorTree ID="S"><AlwaysSuccess/></BehaviorTree></root>)");
  // The first flag asks for the extra _uid and _fullpath attributes, which the fragments below
  // look for together with the ports and the node model.
  const std::string xml = BT::WriteTreeToXML(tree, true, false);
  for(const char* part : { "_uid=\"1\"", "_uid=\"4\"", "_fullpath=\"S::3\"", "<WriteInt",
                           "value=\"1\"", "out=\"{x}\"", "<TreeNodesModel>", "ID=\"WriteInt\"" })
  {
    EXPECT_NE(xml.find(part), std::string::npos) << part << " not in:\n" << xml;
  }
  // The written tree can be read again.
  EXPECT_NO_THROW((void)factory.createTreeFromText(xml));
}

}  // namespace
