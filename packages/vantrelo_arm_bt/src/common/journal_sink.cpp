// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The journal sink, kept away from the log macros (see journal_sink.hpp).
#include "journal_sink.hpp"

#include <spdlog/sinks/systemd_sink.h>

#include <memory>

namespace vantrelo_arm_bt
{

spdlog::sink_ptr MakeJournalSink() { return std::make_shared<spdlog::sinks::systemd_sink_mt>(); }

}  // namespace vantrelo_arm_bt
