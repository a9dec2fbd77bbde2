// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The log facility's journal sink, made in a file of its own: the sink's header
// brings <syslog.h>, whose LOG_DEBUG and LOG_INFO clash with the log macros, and
// the sink needs libsystemd, which only a process that logs to the journal loads.
#ifndef COMMON__JOURNAL_SINK_HPP_
#define COMMON__JOURNAL_SINK_HPP_

#include <spdlog/common.h>

namespace vantrelo_arm_bt
{

// spdlog's thread-safe systemd sink with its default priorities; the identifier
// is the logger's name. Null, with the reason on standard error, when the module
// that holds it cannot be loaded.
spdlog::sink_ptr MakeJournalSink();

}  // namespace vantrelo_arm_bt

#endif  // COMMON__JOURNAL_SINK_HPP_
