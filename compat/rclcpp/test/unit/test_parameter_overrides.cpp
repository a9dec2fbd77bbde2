// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Which command-line and option overrides reach a node, and which wins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/params/parameter_overrides.hpp"

using rclcpp::ParameterValue;
using rclcpp::detail::Arguments;
using rclcpp::detail::node_pattern_matches;
using rclcpp::detail::parse_arguments;
using rclcpp::detail::resolve_parameter_overrides;

namespace
{

// Collects the parameter values meant for one node out of parsed arguments and options, and checks
// which value survives. Arguments are parsed first, from inline "-p" rules or from a temporary
// YAML file, and are then resolved against a fully qualified node name. Node patterns decide which
// rules apply; among those that do, later sources replace earlier ones. This helper prepends the
// flag that opens the ROS section of a command line.
Arguments ros_args(const std::vector<std::string> & args)
{
  std::vector<std::string> all{"--ros-args"};
  all.insert(all.end(), args.begin(), args.end());
  return parse_arguments(all, "failed to parse arguments");
}

// Owns a file on disk for the length of a test; the file is deleted with the object, so the object
// must live until the arguments have been parsed.
class TempFile
{
public:
  explicit TempFile(const std::string & contents)
  {
    // Must be a writable array, since mkstemps replaces the six X characters in place. The 5
    // passed to it is the length of ".yaml", which stays as it is.
    char pattern[] = "/tmp/overrides_test_XXXXXX.yaml";
    const int fd = mkstemps(pattern, 5);
    EXPECT_GE(fd, 0);
    // Only the unique name is needed from here on; the contents are written through a stream
    // opened by path.
    close(fd);
    path_ = pattern;
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // constructor returns.
    std::ofstream(path_) << contents;
  }

  ~TempFile() { std::remove(path_.c_str()); }

  const std::string & path() const { return path_; }

private:
  std::string path_;
};

}  // namespace

TEST(NodePatterns, WildcardsAndOptionalLeadingSlash)
{
  struct Case
  {
    const char * pattern;
    const char * fqn;
    bool matches;
  };
  const std::vector<Case> cases = {
    {"/**", "/node", true},
    {"/**", "/a/b/node", true},
    {"/*", "/node", true},
    {"/*", "/ns/node", false},
    {"/*/node", "/ns/node", true},
    {"/*/node", "/node", false},
    {"/ns/*", "/ns/node", true},
    {"/**/node", "/a/b/node", true},
    {"/**/node", "/node", true},
    {"/ns/node", "/ns/node", true},
    {"ns/node", "/ns/node", true},
    {"/ns/node", "/ns/other", false},
    // A "node:" rule prefix names a node in the root namespace only.
    {"node", "/node", true},
    {"node", "/ns/node", false},
    {"/ns.x/node", "/nsax/node", false},
  };
  for (const Case & c : cases) {
    EXPECT_EQ(node_pattern_matches(c.pattern, c.fqn), c.matches) << c.pattern << " vs " << c.fqn;
  }
}

TEST(ParameterOverrides, GlobalThenLocalThenOptionsOverrides)
{
  // Each name is set by one more source than the one before: "a" only globally, "b" also locally,
  // "c" in the options too. The results 1, 2 and 3 therefore show which source won.
  const Arguments global = ros_args({"-p", "a:=1", "-p", "b:=1", "-p", "c:=1"});
  const Arguments local = ros_args({"-p", "b:=2", "-p", "c:=2"});
  const std::vector<rclcpp::Parameter> overrides{rclcpp::Parameter("c", 3)};

  auto result = resolve_parameter_overrides("/node", overrides, local, &global);
  EXPECT_EQ(result.at("a"), ParameterValue(int64_t{1}));
  EXPECT_EQ(result.at("b"), ParameterValue(int64_t{2}));
  EXPECT_EQ(result.at("c"), ParameterValue(int64_t{3}));

  // Without global arguments "a" disappears, and without options "c" falls back to the local 2.
  result = resolve_parameter_overrides("/node", {}, local, nullptr);
  EXPECT_EQ(result.count("a"), 0u);
  EXPECT_EQ(result.at("c"), ParameterValue(int64_t{2}));
}

TEST(ParameterOverrides, OnlyMatchingNodesRulesApplyInOrderOfFirstAppearance)
{
  const TempFile file(
    "/**:\n  ros__parameters:\n    speed: 1.0\n    shared: all\n"
    "/arm/vantrelo_arm_task_center:\n  ros__parameters:\n    speed: 0.5\n"
    "/other_node:\n  ros__parameters:\n    foreign: 1\n");
  // The wildcard pattern appeared first, so the node's own value stays ahead of it even though
  // the -p rule for the wildcard pattern comes later on the command line.
  const Arguments args = ros_args({"--params-file", file.path(), "-p", "speed:=2.0"});
  const auto result =
    resolve_parameter_overrides("/arm/vantrelo_arm_task_center", {}, args, nullptr);
  // The "-p" rule changes the wildcard's speed from 1.0 to 2.0 but keeps its place, and the node's
  // own 0.5 is applied after it.
  EXPECT_EQ(result.at("speed"), ParameterValue(0.5));
  EXPECT_EQ(result.at("shared"), ParameterValue("all"));
  EXPECT_EQ(result.count("foreign"), 0u);

  // This node's section sets no speed, so the wildcard's 2.0 shows through and confirms that the
  // "-p" rule took effect.
  const auto other = resolve_parameter_overrides("/other_node", {}, args, nullptr);
  EXPECT_EQ(other.at("speed"), ParameterValue(2.0));
  EXPECT_EQ(other.at("foreign"), ParameterValue(int64_t{1}));
}

TEST(ParameterOverrides, EmptySequenceFailsOnlyForNodesItAppliesTo)
{
  // An empty list has no element to give it a type. Parsing accepts it, and the error waits until
  // a node that matches the pattern resolves its overrides.
  const TempFile file("/typed_node:\n  ros__parameters:\n    topics: []\n");
  const Arguments args = ros_args({"--params-file", file.path()});
  EXPECT_NO_THROW(resolve_parameter_overrides("/other", {}, args, nullptr));
  // A try block is used instead of EXPECT_THROW so that the message, which names the parameter,
  // can be compared too.
  try {
    resolve_parameter_overrides("/typed_node", {}, args, nullptr);
    FAIL() << "no exception";
  } catch (const rclcpp::exceptions::InvalidParameterValueException & error) {
    EXPECT_STREQ(
      error.what(), "parameter_value_from failed for parameter 'topics': No parameter value set");
  }
}
