// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Executors and nodes refuse a context they cannot use as rclcpp does: both make a guard
// condition on it first, so a null, never initialised or shut-down context gives rclcpp's
// (or rcl's) exception type and text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "rclcpp/rclcpp.hpp"

namespace
{

// Runs a table of refusals through one parameterised test: a row names a context state, a function
// that builds an executor or node on it, and the exception kind and text that must come out. The
// fixture prepares the context, the row's function tries to use it, and the catch block sorts the
// exception with kind_of before comparing the text. A separate test shows that a shut-down context
// works again after a second init().
enum class ContextState { kNull, kNeverInitialised, kShutDown };

enum class ErrorKind { kStdInvalidArgument, kRclInvalidArgument, kRclError, kOther };

ErrorKind kind_of(const std::exception & error)
{
  // A dynamic_cast on a pointer gives null when the type does not match, so each test falls
  // through to the next. The rcl types come first, and kOther is left for whatever matches none of
  // them.
  if (dynamic_cast<const rclcpp::exceptions::RCLInvalidArgument *>(&error)) {
    return ErrorKind::kRclInvalidArgument;
  }
  if (dynamic_cast<const rclcpp::exceptions::RCLError *>(&error)) {
    return ErrorKind::kRclError;
  }
  // An rcl exception can derive from std::invalid_argument as well, so the plain standard kind is
  // reported only when the error has no RCLErrorBase in it.
  if (
    dynamic_cast<const std::invalid_argument *>(&error) &&
    !dynamic_cast<const rclcpp::exceptions::RCLErrorBase *>(&error)) {
    return ErrorKind::kStdInvalidArgument;
  }
  return ErrorKind::kOther;
}

using Make = std::function<void(const rclcpp::Context::SharedPtr &)>;

void make_single_threaded_executor(const rclcpp::Context::SharedPtr & context)
{
  rclcpp::ExecutorOptions options;
  options.context = context;
  // Construction alone has to throw; if it does not, the executor is destroyed on return without
  // ever spinning.
  rclcpp::executors::SingleThreadedExecutor executor(options);
}

void make_multi_threaded_executor(const rclcpp::Context::SharedPtr & context)
{
  rclcpp::ExecutorOptions options;
  options.context = context;
  rclcpp::executors::MultiThreadedExecutor executor(options, 4);
}

void make_node(const rclcpp::Context::SharedPtr & context)
{
  rclcpp::Node node("refused", rclcpp::NodeOptions().context(context));
}

// rclcpp checks the context before rcl checks the name.
void make_badly_named_node(const rclcpp::Context::SharedPtr & context)
{
  // The space makes the name invalid too, so both the context and the name are wrong. The row for
  // this function expects the shut-down text, which fails if the name is looked at first.
  rclcpp::Node node("bad name", rclcpp::NodeOptions().context(context));
}

// One row of the table. The two char pointers are not owned: they point at string literals and
// constexpr arrays, which live as long as the program, so rows can be copied freely.
struct Refusal
{
  const char * name;
  ContextState state;
  Make make;
  ErrorKind kind;
  const char * what;
};

constexpr char kNullContext[] = "context argument unexpectedly nullptr";
// The test compares the whole text, including the source path and line at its end, so a change to
// any part of the message must be made here too.
constexpr char kNeverInitialisedContext[] =
  "failed to create guard condition: context argument is null, at "
  "./src/rcl/guard_condition.c:65";
constexpr char kShutDownContext[] =
  "failed to create guard condition: the given context is not valid, either rcl_init() was not "
  "called or rcl_shutdown() was called., at ./src/rcl/guard_condition.c:67";

class ContextRefusal : public ::testing::TestWithParam<Refusal>
{
protected:
  rclcpp::Context::SharedPtr context_for(ContextState state)
  {
    if (state == ContextState::kNull) {
      return nullptr;
    }
    auto context = std::make_shared<rclcpp::Context>();
    if (state == ContextState::kNeverInitialised) {
      return context;
    }
    // The init() is what separates this state from kNeverInitialised: the two are refused with
    // different exception types and texts.
    context->init(0, nullptr);
    context->shutdown("test");
    return context;
  }
};

TEST_P(ContextRefusal, ThrowsRclcppsErrorForTheContext)
{
  const Refusal & refusal = GetParam();
  const auto context = context_for(refusal.state);
  try {
    refusal.make(context);
    // ADD_FAILURE records the failure without throwing, so it does not land in the catch block
    // below.
    ADD_FAILURE() << "created on a context that cannot be used";
  } catch (const std::exception & error) {
    EXPECT_EQ(kind_of(error), refusal.kind) << error.what();
    // Wrapping what() in a std::string compares the characters; two char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(error.what()), refusal.what);
  }
}

INSTANTIATE_TEST_SUITE_P(
  ExecutorsAndNodes, ContextRefusal,
  ::testing::Values(
    Refusal{
      "SingleThreadedExecutorOnNull", ContextState::kNull, make_single_threaded_executor,
      ErrorKind::kStdInvalidArgument, kNullContext},
    Refusal{
      "MultiThreadedExecutorOnNull", ContextState::kNull, make_multi_threaded_executor,
      ErrorKind::kStdInvalidArgument, kNullContext},
    Refusal{
      "SingleThreadedExecutorOnNeverInitialised", ContextState::kNeverInitialised,
      make_single_threaded_executor, ErrorKind::kRclInvalidArgument, kNeverInitialisedContext},
    Refusal{
      "SingleThreadedExecutorOnShutDown", ContextState::kShutDown, make_single_threaded_executor,
      ErrorKind::kRclError, kShutDownContext},
    Refusal{
      "MultiThreadedExecutorOnShutDown", ContextState::kShutDown, make_multi_threaded_executor,
      ErrorKind::kRclError, kShutDownContext},
    Refusal{
      "NodeOnNull", ContextState::kNull, make_node, ErrorKind::kStdInvalidArgument, kNullContext},
    Refusal{
      "NodeOnNeverInitialised", ContextState::kNeverInitialised, make_node,
      ErrorKind::kRclInvalidArgument, kNeverInitialisedContext},
    Refusal{
      "NodeOnShutDown", ContextState::kShutDown, make_node, ErrorKind::kRclError, kShutDownContext},
    Refusal{
      "BadlyNamedNodeOnShutDown", ContextState::kShutDown, make_badly_named_node,
      ErrorKind::kRclError, kShutDownContext}),
  [](const ::testing::TestParamInfo<Refusal> & info) { return std::string(info.param.name); });

// A context that init() set up again after a shutdown serves nodes and executors again.
TEST(ContextRefusals, ReinitialisedContextIsUsableAgain)
{
  auto context = std::make_shared<rclcpp::Context>();
  context->init(0, nullptr);
  context->shutdown("test");
  context->init(0, nullptr);
  rclcpp::ExecutorOptions options;
  options.context = context;
  // The executor and the node are temporaries that are gone at the end of their statements, before
  // the context is shut down below.
  EXPECT_NO_THROW(rclcpp::executors::SingleThreadedExecutor{options});
  EXPECT_NO_THROW(rclcpp::Node("accepted", rclcpp::NodeOptions().context(context)));
  context->shutdown("test over");
}

}  // namespace
