// A log call inside a function defined in a header, as shared utility headers
// have them, plus the helper the probe uses to tell the tests where it logged.
#pragma once

#include <cstdio>
#include <string>

#include <common/logger.hpp>

// Tells the test, on standard error, the call site of the log line that follows
// on the same source line.
inline void ReportSite(int line, const char* function) {
  std::fprintf(stderr, "site %d %s\n", line, function);
}

inline void PrintfProbeInfo(const std::string& marker) {
  ReportSite(__LINE__, __FUNCTION__); LOG_INFO(DIM_BLUE + "{} from header: {}" + RESET, marker, 42);
}
