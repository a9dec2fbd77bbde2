// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The `arm_task_center` program: the first stage of the node's process. The
// node program (`arm_task_center_process`, main.cpp) needs some sixty shared
// libraries, and loading them takes several milliseconds before any of its own
// code can run; a SIGINT, SIGTERM or SIGHUP in that time ends the process by
// its default action (130, 143, 129) instead of as a stop. This stage needs
// the C library only, so its first line runs within a fraction of a
// millisecond of exec: it blocks the three signals and replaces itself (same
// process, same command line) with the node program, which inherits the
// block and any signal held by it, and acts on that once its stop-signal
// watcher runs. Plain C library calls only: anything from the C++ library would
// bring that library's loading back before the first line.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

constexpr char kNodeProgram[] = "arm_task_center_process";

}  // namespace

int main(int /*argc*/, char ** argv)
{
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGHUP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);

  // The node program is installed next to this one.
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) {
    std::fprintf(
      stderr, "arm_task_center: start-up failed: cannot find this program (/proc/self/exe): %s\n",
      std::strerror(errno));
    return 1;
  }
  self[length] = '\0';
  char * const last_slash = std::strrchr(self, '/');
  const int directory_length = last_slash == nullptr ? 0 : static_cast<int>(last_slash - self);
  char program[PATH_MAX];
  const int written =
    std::snprintf(program, sizeof(program), "%.*s/%s", directory_length, self, kNodeProgram);
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof(program)) {
    std::fprintf(stderr, "arm_task_center: start-up failed: path of %s too long\n", kNodeProgram);
    return 1;
  }
  execv(program, argv);
  std::fprintf(
    stderr, "arm_task_center: start-up failed: cannot run %s: %s\n", program, std::strerror(errno));
  return 1;
}
