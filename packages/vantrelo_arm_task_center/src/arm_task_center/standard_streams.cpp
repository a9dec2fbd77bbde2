// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node's log lines go to standard output, and an operator may pipe it into
// a reader that quits early (`| head`, a pager, a log shipper that restarts):
// the next line would raise SIGPIPE, whose default action ends the process in
// the middle of a task. With SIGPIPE ignored the write fails with EPIPE, which
// the console sink drops; the journal sink goes on. A standard stream that was
// closed at start (`>&-`) would be reused by the next socket or file the
// process opens, and log lines would be written into it.
#include "standard_streams.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vantrelo_arm
{

void MakeStandardStreamsSafe()
{
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free descriptor is this one, as the lower ones are open.
    const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace vantrelo_arm
