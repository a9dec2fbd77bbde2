// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl objects`: plays a detector, publishing one fixed ObjectList at a
// steady rate, so that the arm's proximity stop can be exercised by hand.
#ifndef OBJECTS_COMMAND_HPP_
#define OBJECTS_COMMAND_HPP_

#include <cstddef>
#include <string>
#include <vector>

#include "subcommand.hpp"
#include "vantrelo_protocol/msg/object_list.hpp"

namespace vantrelo_arm_tools
{

class ObjectsCommand : public Subcommand
{
public:
  explicit ObjectsCommand(CLI::App & armctl);

  void prepare() override;
  int run() override;

private:
  std::string topic_;
  double rate_hz_{10.0};
  std::vector<std::string> object_texts_;
  std::string objects_text_;
  double duration_seconds_{0.0};
  std::size_t count_{0};
  std::size_t wait_subscribers_{0};

  vantrelo_protocol::msg::ObjectList message_;
};

}  // namespace vantrelo_arm_tools

#endif  // OBJECTS_COMMAND_HPP_
