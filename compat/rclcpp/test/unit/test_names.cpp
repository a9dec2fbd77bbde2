// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Name rules: validation messages with the caret, expansion, and remapping of node names,
// namespaces, topics and services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/expand_topic_or_service_name.hpp"
#include "rclcpp/names/node_names.hpp"

using rclcpp::detail::Arguments;
using rclcpp::detail::NodeIdentity;

namespace
{

// Follows names from the text a caller gives to the final resolved name. The helpers turn rule
// lists into parsed arguments, capture the text of an expected exception, and expand a name with a
// default node and namespace. Node tests resolve an identity from local and global rules, while
// topic tests build that identity by hand and pass it to the resolver. Most checks compare
// complete strings, so the wording of a message and the column of its caret are part of the tested
// behavior.
Arguments ros_args(const std::vector<std::string> & args)
{
  std::vector<std::string> all{"--ros-args"};
  all.insert(all.end(), args.begin(), args.end());
  return rclcpp::detail::parse_arguments(all, "failed to parse arguments");
}

// The caller names the exception type and the callable is deduced. An exception of an unrelated
// type is not caught here and fails the test by leaving it.
template <typename Exception, typename Call>
std::string what_of(Call call)
{
  try {
    call();
  } catch (const Exception & error) {
    return error.what();
  }
  // ADD_FAILURE is used because the fatal gtest macros return without a value, which does not
  // compile in a function returning a string.
  ADD_FAILURE() << "no exception thrown";
  return "";
}

// Leaves out the service flag, so errors raised through this helper are topic name errors.
std::string expand(
  const std::string & name, const std::string & node = "node", const std::string & ns = "/ns")
{
  return rclcpp::expand_topic_or_service_name(name, node, ns);
}

}  // namespace

TEST(NameExpansion, RelativePrivateAbsoluteAndSubstitutions)
{
  struct Case
  {
    const char * name;
    const char * ns;
    const char * expanded;
  };
  // The root namespace must not add a second slash: "~/private" in "/" gives "/node/private", not
  // "//node/private". Substitution happens before the check for an absolute name: "{ns}/x" becomes
  // "/ns/x" and gets no prefix, while "{node}/x" becomes "node/x", is still relative and ends as
  // "/ns/node/x".
  const std::vector<Case> cases = {
    {"chatter", "/ns", "/ns/chatter"},
    {"chatter", "/", "/chatter"},
    {"a/b", "/x/y", "/x/y/a/b"},
    {"/abs/topic", "/ns", "/abs/topic"},
    {"~", "/ns", "/ns/node"},
    {"~/private", "/ns", "/ns/node/private"},
    {"~/private", "/", "/node/private"},
    {"{node}/x", "/ns", "/ns/node/x"},
    {"/{node}", "/ns", "/node"},
    {"{ns}/x", "/ns", "/ns/x"},
    {"/vantrelo_arm/task_center_status", "/", "/vantrelo_arm/task_center_status"},
  };
  for (const Case & c : cases) {
    EXPECT_EQ(expand(c.name, "node", c.ns), c.expanded) << c.name;
  }
}

TEST(NameExpansion, InvalidTopicNamesGetRclcppsCaretMessage)
{
  // The name is printed after two spaces and a quote, so the caret is indented by the index plus
  // three. The blank in "bad topic" has index 3, which gives six spaces.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidTopicNameError>([] { expand("bad topic"); }),
    "Invalid topic name: topic name must not contain characters other than alphanumerics, '_', "
    "'~', '{', or '}':\n  'bad topic'\n      ^\n");
  // The final true selects the service exception and the "Invalid service name" prefix; the rule
  // text after it still speaks of a topic name.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidServiceNameError>(
      [] { rclcpp::expand_topic_or_service_name("srv/", "node", "/", true); }),
    "Invalid service name: topic name must not end with a forward slash:\n  'srv/'\n      ^\n");

  struct Case
  {
    const char * name;
    const char * message;
    size_t index;
  };
  // Indexes are zero-based and point at the offending character: the digit at 2 in "a/9b", the
  // slash at 2 in "{a/b}", the unmatched opening brace at 0 in "{abc".
  const std::vector<Case> cases = {
    {"", "topic name must not be empty string", 0},
    {"9lives", "topic name token must not start with a number", 0},
    {"a/9b", "topic name token must not start with a number", 2},
    {"a~b", "topic name must not have tilde '~' unless it is the first character", 1},
    {"~x/y", "topic name must not have a tilde '~' that is not followed by a forward slash '/'", 1},
    {"a}", "topic name must not have unmatched (unbalanced) curly braces '{}'", 1},
    {"{abc", "topic name must not have unmatched (unbalanced) curly braces '{}'", 0},
    {"{a/b}", "substitution name must not contain characters other than alphanumerics or '_'", 2},
    {"{9a}", "substitution name must not start with a number", 1},
    // Expansion succeeds, the fully qualified result breaks rmw's rules.
    {"/a//b", "topic name must not contain repeated '/'", 3},
  };
  for (const Case & c : cases) {
    try {
      expand(c.name);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "no exception for '" << c.name << "'";
    } catch (const rclcpp::exceptions::InvalidTopicNameError & error) {
      EXPECT_EQ(error.error_msg, c.message) << c.name;
      EXPECT_EQ(error.invalid_index, c.index) << c.name;
      EXPECT_EQ(error.name_type, "topic name");
    }
  }
}

TEST(NameExpansion, UnknownSubstitutionAndInvalidNodeNames)
{
  // The braces and the name inside them are well formed, so this is not one of the syntax errors
  // above; it fails because nothing is known to substitute, and the text has no caret.
  EXPECT_EQ(
    what_of<std::runtime_error>([] { expand("{unknown}/x"); }), "topic name unexpectedly valid");
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidNodeNameError>([] { expand("x", "bad-node"); }),
    "Invalid node name: node name must not contain characters other than alphanumerics or '_':\n"
    "  'bad-node'\n      ^\n");
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidNamespaceError>([] { expand("x", "node", "/ns/"); }),
    "Invalid namespace: namespace must not end with a '/', unless only a '/':\n"
    "  '/ns/'\n      ^\n");
}

TEST(NodeIdentity, NamespaceIsMadeAbsoluteAndNamesAreValidated)
{
  const Arguments none;
  // An empty namespace means the root, and a relative one such as "arm" gains its leading slash
  // before the node name is joined on.
  EXPECT_EQ(
    rclcpp::detail::resolve_node_identity("n", "", none, nullptr).fully_qualified_name, "/n");
  EXPECT_EQ(
    rclcpp::detail::resolve_node_identity("n", "arm", none, nullptr).fully_qualified_name,
    "/arm/n");
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidNodeNameError>(
      [&] { rclcpp::detail::resolve_node_identity("9n", "/", none, nullptr); }),
    "Invalid node name: node name must not start with a number:\n  '9n'\n   ^\n");
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidNamespaceError>(
      [&] { rclcpp::detail::resolve_node_identity("n", "/a/1b", none, nullptr); }),
    "Invalid namespace: namespace must not have a token that starts with a number:\n"
    "  '/a/1b'\n      ^\n");
}

TEST(NodeIdentity, NodeAndNamespaceRemapsLocalFirstThenGlobal)
{
  // The first rule is aimed at a node called "other", so it is skipped for "talker" and the
  // unprefixed rule after it supplies the name.
  const Arguments global =
    ros_args({"-r", "other:__node:=wrong", "-r", "__node:=global_name", "-r", "__ns:=/global"});
  const Arguments local = ros_args({"-r", "__ns:=/local"});

  // Name and namespace are looked up separately. The local rules hold only a namespace, which
  // beats "/global", while the name falls through to the global rules.
  NodeIdentity node = rclcpp::detail::resolve_node_identity("talker", "/", local, &global);
  EXPECT_EQ(node.name, "global_name");
  EXPECT_EQ(node.namespace_, "/local");
  EXPECT_EQ(node.fully_qualified_name, "/local/global_name");

  node = rclcpp::detail::resolve_node_identity("talker", "/", local, nullptr);
  EXPECT_EQ(node.fully_qualified_name, "/local/talker");

  // The name is remapped before the namespace: "talker" becomes "renamed", and only then does the
  // second rule's prefix match. For "listener" neither prefix matches, so its identity stays as
  // given.
  const Arguments targeted = ros_args({"-r", "talker:__name:=renamed", "-r", "renamed:__ns:=/r"});
  node = rclcpp::detail::resolve_node_identity("talker", "/", Arguments(), &targeted);
  EXPECT_EQ(node.fully_qualified_name, "/r/renamed");
  node = rclcpp::detail::resolve_node_identity("listener", "/", Arguments(), &targeted);
  EXPECT_EQ(node.fully_qualified_name, "/listener");
}

TEST(TopicRemap, MatchesAfterExpansionFirstRuleWins)
{
  // In node "/ns/node" the first two rules both match "/ns/chatter", so their order decides. The
  // others cover a service-only rule, a rule for another node, and a private name with a relative
  // replacement.
  const Arguments global = ros_args(
    {"-r", "chatter:=/remapped", "-r", "/ns/chatter:=/second", "-r", "rosservice://srv:=/srv2",
     "-r", "other_node:status:=/not_for_us", "-r", "~/private:=public"});
  const Arguments local;
  const NodeIdentity node{"node", "/ns", "/ns/node"};
  auto resolve = [&](const std::string & name, bool is_service) {
    return rclcpp::detail::resolve_topic_or_service_name(
      name, is_service, node, local, &global, "could not create publisher");
  };
  EXPECT_EQ(resolve("chatter", false), "/remapped");
  EXPECT_EQ(resolve("/ns/chatter", false), "/remapped");
  EXPECT_EQ(resolve("chatter", true), "/remapped");
  EXPECT_EQ(resolve("srv", true), "/srv2");
  EXPECT_EQ(resolve("srv", false), "/ns/srv");
  EXPECT_EQ(resolve("status", false), "/ns/status");
  // Both sides of a rule are expanded: "~/private" matches as "/ns/node/private", and the
  // replacement "public" becomes "/ns/public".
  EXPECT_EQ(resolve("~/private", false), "/ns/public");
  // A null global pointer means only the local rules count; they are empty here, so plain
  // expansion remains.
  EXPECT_EQ(
    rclcpp::detail::resolve_topic_or_service_name(
      "chatter", false, node, local, nullptr, "could not create publisher"),
    "/ns/chatter");
}

TEST(TopicRemap, LocalRulesBeatGlobalOnes)
{
  const Arguments global = ros_args({"-r", "chatter:=/global"});
  const Arguments local = ros_args({"-r", "chatter:=/local"});
  const NodeIdentity node{"node", "/", "/node"};
  EXPECT_EQ(
    rclcpp::detail::resolve_topic_or_service_name(
      "chatter", false, node, local, &global, "could not create subscription"),
    "/local");
}

TEST(TopicRemap, InvalidNameBeforeRemappingIsANameError)
{
  // No rule is present, so the error can only come from the name itself. The service flag picks
  // the exception type.
  const NodeIdentity node{"node", "/", "/node"};
  EXPECT_THROW(
    rclcpp::detail::resolve_topic_or_service_name(
      "bad name", true, node, Arguments(), nullptr, "could not create client"),
    rclcpp::exceptions::InvalidServiceNameError);
}
