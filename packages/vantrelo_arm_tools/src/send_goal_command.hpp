// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl send-goal`: sends one ArmTaskDecision goal, built from options or a
// YAML file, and reports acceptance, the result and the time it took.
#ifndef SEND_GOAL_COMMAND_HPP_
#define SEND_GOAL_COMMAND_HPP_

#include <cstdint>
#include <string>

#include "goal_file.hpp"
#include "subcommand.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{

class SendGoalCommand : public Subcommand
{
public:
  explicit SendGoalCommand(CLI::App & armctl);

  void prepare() override;
  int run() override;
  bool takes_stop_signals() const override { return true; }

private:
  std::string action_name_{vantrelo_protocol::fixed_names::kActionName};
  std::string goal_file_;
  std::uint32_t goal_seq_{0};
  std::int32_t task_mode_{0};
  int class_id_{0};
  int location_{0};
  int mainaxis_type_{0};
  bool transparent_{false};
  std::string map_pose_;
  std::string grab_pose_;
  std::string obb_pose_;
  std::string obb_size_;
  double wait_server_seconds_{10.0};
  double timeout_seconds_{0.0};
  double cancel_after_seconds_{0.0};
  bool keep_goal_{false};

  CLI::Option * goal_seq_option_;
  CLI::Option * task_mode_option_;
  CLI::Option * class_id_option_;
  CLI::Option * location_option_;
  CLI::Option * mainaxis_type_option_;
  CLI::Option * transparent_option_;
  CLI::Option * cancel_after_option_;

  ArmTaskGoal goal_;
};

}  // namespace vantrelo_arm_tools

#endif  // SEND_GOAL_COMMAND_HPP_
