// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The /parameter_events publisher's QoS parameters when a parameter file names them, as a
// dump of any rclcpp node does: declared from the file (writable, with automatic declaration)
// or read-only with the file's value, and a value rclcpp cannot read as a policy refused.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rclcpp/rclcpp.hpp"

namespace
{

// Starts nodes with QoS parameters on their command line and checks what each node makes of them.
// A test hands `name:=value` items to make_node, which passes them to a node in the fixture's
// context, then reads back the value, the descriptor and the outcome of a later set. Refusals come
// out of the node's constructor as exceptions, so the last test compares their text instead of
// inspecting a node.
constexpr char kDepth[] = "qos_overrides./parameter_events.publisher.depth";
constexpr char kDurability[] = "qos_overrides./parameter_events.publisher.durability";

class ParameterEventsQos : public ::testing::Test
{
protected:
  void SetUp() override
  {
    context_ = std::make_shared<rclcpp::Context>();
    context_->init(0, nullptr);
  }

  void TearDown() override { context_->shutdown("test ends"); }

  // Each item gets its own "-p" after "--ros-args", so {"a:=5"} becomes `--ros-args -p a:=5`.
  // Whatever the node's constructor throws passes through to the caller, and the refusal test
  // depends on that.
  rclcpp::Node::SharedPtr make_node(const std::vector<std::string> & overrides, bool auto_declare)
  {
    std::vector<std::string> arguments{"--ros-args"};
    for (const std::string & item : overrides) {
      arguments.insert(arguments.end(), {"-p", item});
    }
    return std::make_shared<rclcpp::Node>(
      "dumped", rclcpp::NodeOptions()
                  .context(context_)
                  .arguments(arguments)
                  .automatically_declare_parameters_from_overrides(auto_declare));
  }

  // Made anew for each test and needed by make_node, so it must be initialised before a node is
  // built.
  rclcpp::Context::SharedPtr context_;
};

TEST_F(ParameterEventsQos, DumpedValuesAreDeclaredFromTheFileAndStayWritable)
{
  const auto node =
    make_node({std::string(kDepth) + ":=5", std::string(kDurability) + ":=transient_local"}, true);
  EXPECT_EQ(node->get_parameter(kDepth).as_int(), 5);
  EXPECT_EQ(node->get_parameter(kDurability).as_string(), "transient_local");
  const auto descriptor = node->describe_parameter(kDepth);
  EXPECT_FALSE(descriptor.read_only);
  // Dynamic typing lets a later set change the type as well as the value. The set below keeps the
  // integer type and only moves 5 to 7.
  EXPECT_TRUE(descriptor.dynamic_typing);
  EXPECT_TRUE(node->set_parameter(rclcpp::Parameter(kDepth, int64_t{7})).successful);
  // Those not in the file are rclcpp's read-only defaults.
  EXPECT_EQ(
    node->get_parameter("qos_overrides./parameter_events.publisher.history").as_string(),
    "keep_last");
  EXPECT_TRUE(
    node->describe_parameter("qos_overrides./parameter_events.publisher.reliability").read_only);
}

TEST_F(ParameterEventsQos, WithoutAutomaticDeclarationTheFileSetsTheReadOnlyValue)
{
  const auto node = make_node({std::string(kDepth) + ":=5"}, false);
  EXPECT_EQ(node->get_parameter(kDepth).as_int(), 5);
  const auto descriptor = node->describe_parameter(kDepth);
  EXPECT_TRUE(descriptor.read_only);
  EXPECT_EQ(descriptor.description, "qos policy {depth} for publisher {/parameter_events}");
  // A refused set is reported in the result and does not throw, unlike a bad value at
  // construction.
  EXPECT_FALSE(node->set_parameter(rclcpp::Parameter(kDepth, int64_t{7})).successful);
}

TEST_F(ParameterEventsQos, ValuesThatAreNoPolicyAreRefusedAsRclcppRefusesThem)
{
  struct Case
  {
    std::string override_item;
    bool auto_declare;
    std::string error;
  };
  const std::string depth = kDepth;
  const std::string durability = kDurability;
  // "deep" already fails on its type, and only the declaring path adds the parameter's name to the
  // message. "bogus" is a string, as durability wants, so it gets as far as the policy lookup and
  // fails with the same text both ways.
  const std::vector<Case> cases = {
    {depth + ":=deep", true, "expected [integer] got [string]"},
    {depth + ":=deep", false,
     "parameter '" + depth + "' has invalid type: Wrong parameter type, parameter {" + depth +
       "} is of type {integer}, setting it to {string} is not allowed."},
    {durability + ":=bogus", true, "unknown QoS policy durability value: bogus"},
    {durability + ":=bogus", false, "unknown QoS policy durability value: bogus"},
  };
  for (const Case & c : cases) {
    try {
      make_node({c.override_item}, c.auto_declare);
      // Reached only if the constructor returned. ADD_FAILURE does not throw, so the remaining
      // cases still run.
      ADD_FAILURE() << c.override_item << " was accepted";
    } catch (const std::exception & error) {
      EXPECT_EQ(std::string(error.what()), c.error) << c.override_item;
    }
  }
}

}  // namespace
