// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "bench_session.hpp"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "process_usage.hpp"

namespace task_center_bench
{

using namespace std::chrono_literals;

BenchSession::BenchSession() = default;

// StopNode clears node_, so nothing happens here if the node was already stopped.
BenchSession::~BenchSession()
{
  if (node_) {
    StopNode();
  }
}

// Returns once the node has loaded its tree and its action server is visible to the peer. If
// either wait fails, node_ stays set, so the destructor still stops the process; node_pid_ is
// assigned only on success.
void BenchSession::StartNode()
{
  auto env = setup_.Environment();
  // The node as deployed logs at info; debug lines would measure the log sink.
  env["SPDLOG_LEVEL"] = "info";
  node_ =
    std::make_unique<test_support::ChildProcess>(NODE_EXECUTABLE, setup_.NodeArguments(), env);
  if (!node_->WaitForLineContaining("load BehaviorTree success!", 20s)) {
    throw std::runtime_error(
      std::string("arm_task_center did not load its tree within 20 s; stderr:\n") +
      node_->Stderr());
  }
  if (!peer_.WaitForActionServer(20s)) {
    throw std::runtime_error("the action server of arm_task_center did not appear within 20 s");
  }
  node_pid_ = node_->pid();
}

// Needs a started node, since node_ is used without a check.
void BenchSession::StopNode()
{
  node_->Signal(SIGINT);
  const auto status = node_->WaitExit(10s);
  // An empty optional, meaning no exit in time, differs from 0 as well. Problems are printed
  // rather than thrown because the destructor also calls this.
  if (status != std::optional<int>(0)) {
    std::fprintf(
      stderr, "arm_task_center exited with %s; stderr:\n%s\n",
      status ? std::to_string(*status).c_str() : "no exit within 10 s", node_->Stderr().c_str());
  }
  node_.reset();
  node_pid_ = -1;
}

// The first occurrence of the name decides. A name in last place has no value after it, so it is
// not looked at and the fallback is returned.
int PositiveIntOption(int argc, char ** argv, const char * name, int fallback)
{
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) != 0) {
      continue;
    }
    std::size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(argv[i + 1], &used);
    } catch (const std::exception &) {
      used = 0;
    }
    // The whole argument must be consumed: for "12x" stoi uses 2 of 3 characters, so it is
    // refused. An empty argument passes the length test but fails on value 0.
    if (used != std::strlen(argv[i + 1]) || value <= 0) {
      throw std::invalid_argument(
        std::string(name) + " needs a positive integer, got '" + argv[i + 1] + "'");
    }
    return value;
  }
  return fallback;
}

std::vector<int> PositiveIntListOption(
  int argc, char ** argv, const char * name, const std::vector<int> & fallback)
{
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) != 0) {
      continue;
    }
    std::vector<int> values;
    const std::string text = argv[i + 1];
    std::size_t begin = 0;
    // With <=, a trailing comma yields one more, empty item, which is refused. For "4,8" begin
    // goes 0, 2, 4 and the loop ends after two items.
    while (begin <= text.size()) {
      const std::size_t comma = std::min(text.find(',', begin), text.size());
      const std::string item = text.substr(begin, comma - begin);
      // A miniature command line lets PositiveIntOption apply the same checks to each item; its
      // fallback of 0 is never used, as the name is present.
      char * item_argv[] = {argv[0], const_cast<char *>(name), const_cast<char *>(item.c_str())};
      try {
        values.push_back(PositiveIntOption(3, item_argv, name, 0));
      } catch (const std::invalid_argument &) {
        throw std::invalid_argument(
          std::string(name) + " needs positive integers separated by commas, got '" + text + "'");
      }
      begin = comma + 1;
    }
    return values;
  }
  return fallback;
}

// Accepts the flag at any position, including where another option's value would stand.
bool FlagOption(int argc, char ** argv, const char * name)
{
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace task_center_bench
