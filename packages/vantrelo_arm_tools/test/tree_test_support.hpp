// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the armctl tree tests share: a private network for the test process
// (the node's monitoring port is fixed, and tests in parallel would meet each
// other's nodes on it), the sample task center started as a process, and a
// headless browser driven over the DevTools protocol on a pipe.
#ifndef TREE_TEST_SUPPORT_HPP_
#define TREE_TEST_SUPPORT_HPP_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "process_test_support/child_process.hpp"

namespace vantrelo_arm_tools
{
namespace test
{

// Moves this process into a network namespace of its own with loopback up
// (root only); otherwise the reason why not.
std::optional<std::string> enter_private_network();

// A file below one of AMENT_PREFIX_PATH's prefixes, or "".
std::string find_installed(const std::string & relative);

// True when nothing listens on 127.0.0.1:port.
bool tcp_port_free(int port);

// The installed arm_task_center with the sample parameter file, logging to
// standard output; stopped with SIGINT as an operator would.
class SampleNode
{
public:
  SampleNode(const std::string & node_path, const std::string & params_path);
  ~SampleNode();
  SampleNode(const SampleNode &) = delete;
  SampleNode & operator=(const SampleNode &) = delete;

  bool wait_for_log(const std::string & text, std::chrono::milliseconds timeout);
  // Everything it wrote so far: standard output, then standard error.
  std::string log() const;

private:
  test_support::ChildProcess process_;
};

// chromium --headless with --remote-debugging-pipe, one page attached.
class HeadlessBrowser
{
public:
  // Throws std::runtime_error when it cannot be started.
  explicit HeadlessBrowser(const std::string & chromium);
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser &) = delete;
  HeadlessBrowser & operator=(const HeadlessBrowser &) = delete;

  void navigate(const std::string & url);
  // The value of a JavaScript expression (returned by value).
  nlohmann::json evaluate(const std::string & expression);
  // PNG bytes of the page.
  std::string screenshot();

private:
  nlohmann::json command(const std::string & method, const nlohmann::json & params, bool session);

  std::unique_ptr<test_support::ChildProcess> process_;
  int to_browser_{-1};
  int from_browser_{-1};
  int next_id_{1};
  std::string session_;
  std::string pending_;
  std::string profile_dir_;
};

struct PixelCount
{
  int width{0};
  int height{0};
  // Pixels whose colour is within 12 per channel of the asked one.
  int64_t matching{0};
  // Distinct colours among the pixels (capped at 1000).
  int colours{0};
};

// Decodes an 8-bit RGB or RGBA PNG and counts; throws std::runtime_error.
PixelCount count_pixels(const std::string & png, int red, int green, int blue);

}  // namespace test
}  // namespace vantrelo_arm_tools

#endif  // TREE_TEST_SUPPORT_HPP_
