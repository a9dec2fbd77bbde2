// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The module that holds the journal sink (see journal_sink.cpp): the only code
// of the log facility that needs libsystemd.
#include <spdlog/sinks/systemd_sink.h>

#include <memory>

extern "C" void vantrelo_arm_bt_make_journal_sink(spdlog::sink_ptr * sink)
{
  *sink = std::make_shared<spdlog::sinks::systemd_sink_mt>();
}
