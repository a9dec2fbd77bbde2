// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A log call inside a function defined in a header, as shared utility headers
// have them, plus the helper the probe uses to tell the tests where it logged.
#ifndef PROBE_HEADER_SITE_HPP_
#define PROBE_HEADER_SITE_HPP_

#include <common/logger.hpp>
#include <cstdio>
#include <string>

// Tells the test, on standard error, the call site of the log line on the next
// source line (the caller passes __LINE__ + 1).
inline void ReportSite(int line, const char * function)
{
  std::fprintf(stderr, "site %d %s\n", line, function);
}

inline void PrintfProbeInfo(const std::string & marker)
{
  ReportSite(__LINE__ + 1, __FUNCTION__);
  LOG_INFO(DIM_BLUE + "{} from header: {}" + RESET, marker, 42);
}

#endif  // PROBE_HEADER_SITE_HPP_
