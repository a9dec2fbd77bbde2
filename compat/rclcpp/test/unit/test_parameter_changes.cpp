// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Changes of declared parameters without a network: ranges, callbacks, atomicity, implicit
// declaration and undeclaration, and the events each change reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rclcpp/node_interfaces/node_parameters.hpp"

namespace
{

using rcl_interfaces::msg::ParameterEvent;
using rclcpp::Parameter;
using rclcpp::ParameterValue;
using rclcpp::node_interfaces::NodeParameters;

// Reduces an event's parameter list to its names, keeping their order, so a whole list can be
// compared in one expectation; values are left out.
std::vector<std::string> names_of(const std::vector<rcl_interfaces::msg::Parameter> & list)
{
  std::vector<std::string> names;
  for (const auto & parameter : list) {
    names.push_back(parameter.name);
  }
  return names;
}

// With from -10, to 10 and step 4, the accepted values are -10, -6, -2, 2, 6 and 10. So -7 is
// refused although it lies inside the range, while 11 and -11 lie just past the ends.
TEST(ParameterChanges, IntegerRangeAcceptsTheEndsAndTheStepsOnly)
{
  NodeParameters parameters({}, false, false);
  rcl_interfaces::msg::ParameterDescriptor descriptor;
  descriptor.integer_range.resize(1);
  descriptor.integer_range[0].from_value = -10;
  descriptor.integer_range[0].to_value = 10;
  descriptor.integer_range[0].step = 4;
  // The default must satisfy the range too: 2 is -10 + 3 * 4. The last expectation shows that
  // declaring with 20 under the same descriptor throws, whereas a refused set only returns a
  // result with a reason.
  parameters.declare_parameter("speed", ParameterValue(2), descriptor);
  const std::vector<std::pair<int64_t, bool>> cases = {
    {-10, true}, {-6, true}, {10, true}, {-7, false}, {11, false}, {-11, false}, {6, true}};
  for (const auto & c : cases) {
    // Adds the value under test to any failure message, since all cases share the same
    // expectations.
    SCOPED_TRACE(c.first);
    const auto result = parameters.set_parameters_atomically({Parameter("speed", c.first)});
    EXPECT_EQ(result.successful, c.second);
    if (!c.second) {
      EXPECT_EQ(result.reason, "Parameter {speed} doesn't comply with integer range.");
    }
  }
  EXPECT_THROW(
    parameters.declare_parameter("outside", ParameterValue(20), descriptor),
    rclcpp::exceptions::InvalidParameterValueException);
}

TEST(ParameterChanges, CallbacksRunNewestFirstAndMayNotChangeParameters)
{
  NodeParameters parameters({}, false, false);
  parameters.declare_parameter("a", ParameterValue(1));
  std::vector<std::string> order;
  // rclcpp ties a callback's registration to the returned handle, so both handles stay in
  // variables for the whole test.
  auto first = parameters.add_on_set_parameters_callback([&](const std::vector<Parameter> &) {
    order.push_back("first");
    rcl_interfaces::msg::SetParametersResult result;
    result.successful = true;
    return result;
  });
  auto second = parameters.add_on_set_parameters_callback([&](const std::vector<Parameter> &) {
    // Noted before the nested call on purpose: if that call ran the callbacks again, extra entries
    // would appear and the exact comparison of the order below would fail.
    order.push_back("second");
    rcl_interfaces::msg::SetParametersResult result;
    result.successful = true;
    // A callback that changes parameters would recurse into the change being made.
    EXPECT_THROW(
      parameters.set_parameters({Parameter("a", 5)}),
      rclcpp::exceptions::ParameterModifiedInCallbackException);
    return result;
  });
  EXPECT_TRUE(parameters.set_parameters_atomically({Parameter("a", 2)}).successful);
  EXPECT_EQ(order, std::vector<std::string>({"second", "first"}));
  // Removal goes by the raw handle pointer. The variable still owns the handle afterwards, so the
  // same pointer can be passed again to show that a second removal throws.
  parameters.remove_on_set_parameters_callback(second.get());
  EXPECT_THROW(parameters.remove_on_set_parameters_callback(second.get()), std::runtime_error);
}

TEST(ParameterChanges, EventsNameWhatWasDeclaredChangedAndDeleted)
{
  std::vector<ParameterEvent> events;
  // The first flag is true here, unlike in the other tests, because the change below sets "fresh"
  // without declaring it. The callback copies each event into a vector declared before the node
  // parameters, so the vector outlives them.
  NodeParameters parameters(
    {}, true, false, [&events](ParameterEvent & event) { events.push_back(event); });
  parameters.declare_parameter("kept", ParameterValue(1));
  rcl_interfaces::msg::ParameterDescriptor dynamic;
  // Undeclaring through a NOT_SET value needs dynamic typing; "kept" is declared without it and
  // serves for the refusal at the end.
  dynamic.dynamic_typing = true;
  parameters.declare_parameter("dropped", ParameterValue("x"), dynamic);
  // One atomic change: a set, an implicit declaration and an undeclaration by NOT_SET.
  const auto result = parameters.set_parameters_atomically(
    {Parameter("kept", 2), Parameter("fresh", 3.5), Parameter("dropped", ParameterValue())});
  ASSERT_TRUE(result.successful) << result.reason;
  // Two declarations give one event each, and the atomic change gives a single third event that
  // carries its new, changed and deleted names together.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(names_of(events[0].new_parameters), std::vector<std::string>({"kept"}));
  EXPECT_EQ(names_of(events[2].new_parameters), std::vector<std::string>({"fresh"}));
  EXPECT_EQ(names_of(events[2].changed_parameters), std::vector<std::string>({"kept"}));
  EXPECT_EQ(names_of(events[2].deleted_parameters), std::vector<std::string>({"dropped"}));
  EXPECT_FALSE(parameters.has_parameter("dropped"));
  EXPECT_TRUE(parameters.describe_parameters({"fresh"}).front().dynamic_typing);

  // A statically typed parameter cannot be undeclared, whatever else the change holds.
  const auto refused = parameters.set_parameters_atomically(
    {Parameter("fresh", 4.5), Parameter("kept", ParameterValue())});
  EXPECT_FALSE(refused.successful);
  EXPECT_EQ(refused.reason, "cannot undeclare an statically typed parameter");
  // The new value for "fresh" would be valid alone and comes first in the list, so the old 3.5
  // shows that nothing is applied when a later entry fails. No event is sent either.
  EXPECT_EQ(parameters.get_parameter("fresh").as_double(), 3.5);
  EXPECT_EQ(events.size(), 3u);
}

TEST(ParameterChanges, UndeclaringIsACallbacksToRefuse)
{
  NodeParameters parameters({}, false, false);
  rcl_interfaces::msg::ParameterDescriptor dynamic;
  // Both parameters are dynamically typed, so the typing rule cannot refuse the undeclaration and
  // only the callback decides.
  dynamic.dynamic_typing = true;
  parameters.declare_parameter("guarded", ParameterValue(1.5), dynamic);
  parameters.declare_parameter("free", ParameterValue("x"), dynamic);
  std::vector<Parameter> seen;
  auto keep = parameters.add_on_set_parameters_callback([&](const std::vector<Parameter> & change) {
    seen = change;
    rcl_interfaces::msg::SetParametersResult result;
    // Looking at the front entry is enough because every change made here holds one parameter.
    result.successful = change.front().get_name() != "guarded";
    result.reason = result.successful ? "" : "guarded stays";
    return result;
  });

  const auto refused = parameters.set_parameters({Parameter("guarded", ParameterValue())});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_FALSE(refused[0].successful);
  EXPECT_EQ(refused[0].reason, "guarded stays");
  ASSERT_EQ(seen.size(), 1u);
  // The callback sees an undeclaration as an ordinary entry whose type is NOT_SET, before the
  // parameter is removed, which is why refusing it keeps the value 1.5.
  EXPECT_EQ(seen[0].get_type(), rclcpp::PARAMETER_NOT_SET);
  EXPECT_EQ(parameters.get_parameter("guarded").as_double(), 1.5);

  EXPECT_TRUE(parameters.set_parameters({Parameter("free", ParameterValue())})[0].successful);
  EXPECT_FALSE(parameters.has_parameter("free"));
}

}  // namespace
