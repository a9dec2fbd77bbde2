// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Shows the log facility at work: one line of each level, a coloured line and a
// line with formatted arguments. Run it with SPDLOG_STDOUT, SPDLOG_SYSTEMD and
// SPDLOG_LEVEL set or unset to see the set-up messages and the line numbers.
#include <common/logger.hpp>
#include <string>

namespace
{

void ReportArmPose(double x, double y, double z)
{
  LOG_INFO(GREEN + "grab_pose/pos:({:.6f}, {:.6f}, {:.6f})" + RESET, x, y, z);
}

}  // namespace

int main()
{
  LOG_DEBUG("log facility example: debug lines show with SPDLOG_LEVEL=debug");
  LOG_INFO("log facility example: level {} of the facility", Logger::Instance().level_);
  ReportArmPose(0.25, -0.5, 1.125);
  LOG_INFO(BOLD_GREEN + std::string("Arm task succeed to compelte.") + RESET);
  LOG_WARN("is_transparent: {}", true);
  LOG_ERROR(BOLD_RED + "Arm task failed to compelte." + RESET);
  return 0;
}
