// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A systemd-journald for journal tests on machines whose PID 1 is not systemd:
// uses the daemon that is already running, or starts one and stops it again.
#ifndef PROCESS_TEST_SUPPORT__JOURNALD_SESSION_HPP_
#define PROCESS_TEST_SUPPORT__JOURNALD_SESSION_HPP_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "process_test_support/journal_json.hpp"

namespace test_support
{

class JournaldSession
{
public:
  // Serialises journal tests across processes (a lock file), then makes sure a
  // journald is listening. Never throws: check Ready().
  JournaldSession();
  // Stops the daemon and removes its socket files if this session started it.
  ~JournaldSession();

  JournaldSession(const JournaldSession &) = delete;
  JournaldSession & operator=(const JournaldSession &) = delete;

  bool Ready() const { return problem_.empty(); }
  // Why the session is not ready, and whether that is a missing privilege
  // (a reason to skip) rather than a fault.
  const std::string & Problem() const { return problem_; }
  bool NeedsRoot() const { return needs_root_; }

  // The entries with SYSLOG_IDENTIFIER "spdlog" that process `pid` sent since
  // the session began and whose MESSAGE contains `marker` (process ids get
  // reused, the journal outlives test runs), after making journald write out
  // what it has received.
  std::vector<JournalEntry> EntriesOf(pid_t pid, const std::string & marker) const;

private:
  void Start();
  void Stop();

  int lock_fd_ = -1;
  std::unique_ptr<ChildProcess> daemon_;
  std::string cursor_;
  std::string problem_;
  bool needs_root_ = false;
};

}  // namespace test_support

#endif  // PROCESS_TEST_SUPPORT__JOURNALD_SESSION_HPP_
