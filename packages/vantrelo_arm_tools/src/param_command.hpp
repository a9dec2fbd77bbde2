// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl param list|get|set|dump NODE [NAME [VALUE]]`: a node's parameters through its
// parameter services, printed as `ros2 param` prints them.
#ifndef PARAM_COMMAND_HPP_
#define PARAM_COMMAND_HPP_

#include <string>

#include "subcommand.hpp"

namespace vantrelo_arm_tools
{

class ParamCommand : public Subcommand
{
public:
  explicit ParamCommand(CLI::App & armctl);

  void prepare() override;
  int run() override;

private:
  std::string verb_;
  std::string node_name_;
  std::string parameter_name_;
  std::string value_text_;
  double timeout_seconds_{5.0};
};

}  // namespace vantrelo_arm_tools

#endif  // PARAM_COMMAND_HPP_
