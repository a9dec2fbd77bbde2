// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Initialisation: bad command lines and environments fail with a message that
// names what was wrong; a context initialises once until it shuts down.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "rcutils/logging.h"

namespace
{

// Feeds command lines and environment values to Context::init() and checks the outcome: the
// exception type, the text it must contain, or the state left behind. Arguments are kept as
// strings and turned into an argv by argv_of, while ScopedEnv changes a variable for the length of
// one test. Log levels and environment variables belong to the whole process, so the tests that
// change them put them back.
std::vector<const char *> argv_of(const std::vector<std::string> & args)
{
  std::vector<const char *> out;
  for (const auto & a : args) {
    // The pointers borrow from the strings in args, which must therefore outlive the result and
    // stay unmodified.
    out.push_back(a.c_str());
  }
  return out;
}

// Restores an environment variable when the test ends.
class ScopedEnv
{
public:
  ScopedEnv(const char * name, const char * value) : name_(name)
  {
    if (const char * old = getenv(name)) {
      // The old value is copied before setenv() runs, because the pointer from getenv() may no
      // longer be valid after the change.
      old_ = old;
    }
    setenv(name, value, 1);
  }
  ~ScopedEnv()
  {
    if (old_.empty()) {
      unsetenv(name_.c_str());
    } else {
      setenv(name_.c_str(), old_.c_str(), 1);
    }
  }

private:
  std::string name_;
  std::string old_;
};

TEST(Init, MalformedRosArgumentIsNamedInTheError)
{
  const std::vector<std::string> args{"prog", "--ros-args", "-p", "no_assignment"};
  auto argv = argv_of(args);
  auto context = std::make_shared<rclcpp::Context>();
  try {
    context->init(static_cast<int>(argv.size()), argv.data());
    FAIL() << "init accepted a malformed parameter rule";
  } catch (const rclcpp::exceptions::RCLInvalidROSArgsError & e) {
    // The error must quote the argument itself: "no_assignment" lacks the ":=" that a parameter
    // rule needs between name and value.
    EXPECT_NE(std::string(e.what()).find("no_assignment"), std::string::npos) << e.what();
  }
  // A failed init() leaves the context unusable, not half initialised.
  EXPECT_FALSE(context->is_valid());
}

TEST(Init, InvalidDomainIdIsReportedWithItsValue)
{
  // Must stay in scope while init() runs, since the variable is read from the environment there.
  ScopedEnv env("ROS_DOMAIN_ID", "twelve");
  auto context = std::make_shared<rclcpp::Context>();
  try {
    context->init(0, nullptr);
    FAIL() << "init accepted ROS_DOMAIN_ID=twelve";
  } catch (const std::runtime_error & e) {
    EXPECT_NE(std::string(e.what()).find("'twelve'"), std::string::npos) << e.what();
  }
}

TEST(Init, ContextInitialisesOnceUntilShutDown)
{
  auto context = std::make_shared<rclcpp::Context>();
  context->init(0, nullptr);
  // The second init() throws while the first is still in force and leaves the context usable: the
  // shutdown() that follows still returns true, and only then does init() succeed again.
  EXPECT_THROW(context->init(0, nullptr), rclcpp::ContextAlreadyInitialized);
  EXPECT_TRUE(context->shutdown("again"));
  EXPECT_NO_THROW(context->init(0, nullptr));
  EXPECT_TRUE(context->is_valid());
  context->shutdown("done");
}

// rclcpp hands rcl a null rcl context until init() succeeds (see test_context_refusals).
TEST(Init, NodeOnAContextThatIsNotInitialisedIsRefused)
{
  auto context = std::make_shared<rclcpp::Context>();
  EXPECT_THROW(
    rclcpp::Node("orphan", rclcpp::NodeOptions().context(context)),
    rclcpp::exceptions::RCLInvalidArgument);
}

TEST(Init, LogLevelArgumentSetsTheDefaultLevel)
{
  const std::vector<std::string> args{"prog", "--ros-args", "--log-level", "debug"};
  auto argv = argv_of(args);
  auto context = std::make_shared<rclcpp::Context>();
  context->init(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(rcutils_logging_get_default_logger_level(), RCUTILS_LOG_SEVERITY_DEBUG);
  context->shutdown("done");
  // The default level outlives the context, so without this reset later tests in the same process
  // would log at debug level.
  rcutils_logging_set_default_logger_level(RCUTILS_LOG_SEVERITY_INFO);
}

TEST(Init, RemoveRosArgumentsKeepsTheRest)
{
  const std::vector<std::string> args{"prog", "--ros-args", "-p", "a:=1", "--", "file.txt"};
  auto argv = argv_of(args);
  // Everything from "--ros-args" up to and including the closing "--" is removed, so of the six
  // arguments only the program name and "file.txt" remain, in their order.
  EXPECT_EQ(
    rclcpp::remove_ros_arguments(static_cast<int>(argv.size()), argv.data()),
    (std::vector<std::string>{"prog", "file.txt"}));
}

}  // namespace
