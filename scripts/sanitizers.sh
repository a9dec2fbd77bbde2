# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

# Sourced by env.sh when WS_SANITIZE is set (scripts/test --sanitize KIND):
# the compiler and linker flags of the instrumented build and the runtime
# options every test and every process a test starts inherits.
#
# address: ASan + UBSan over the whole workspace. Every library and
#   executable is instrumented, so the processes the tests start (the node,
#   armctl, the test peers) carry the runtime themselves and plug-ins opened
#   with dlopen find it already loaded: nothing needs LD_PRELOAD. UBSan does
#   not recover, so the first finding ends the process and fails its test.
#   Leaks are checked too (detect_leaks=1): the suite is leak-free, and a
#   process that leaks exits non-zero, which fails the test that started it.
#   A child a test ends with SIGKILL is not checked (it never reaches exit).
# thread: TSan over the threaded core (rclcpp, rclcpp_action,
#   behaviortree_cpp, the node). Cyclone DDS is not instrumented: races
#   between its own accesses are sorted out by tsan_reports.py, the few
#   suppressions left are in sanitizers/tsan.supp with their reasons.
sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/sanitizers"

case "$WS_SANITIZE" in
  address)
    sanitizer_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  thread)
    sanitizer_flags="-fsanitize=thread -fno-omit-frame-pointer"
    # Reports go to files that tsan_reports.py judges once the suite has run
    # (see tsan.supp for why): a process does not fail its test for a race
    # inside Cyclone DDS, and any other report fails the suite.
    tsan_report_dir="$WS_LOG_BASE/tsan-reports"
    rm -rf "$tsan_report_dir"
    mkdir -p "$tsan_report_dir"
    export TSAN_OPTIONS="suppressions=$sanitizer_dir/tsan.supp:log_path=$tsan_report_dir/report:exitcode=0:second_deadlock_stack=1"
    sanitizer_verdict() { python3 "$sanitizer_dir/tsan_reports.py" "$tsan_report_dir"; }
    ;;
  *)
    echo "unknown sanitizer '$WS_SANITIZE' (address or thread)" >&2
    return 2
    ;;
esac

# -Og with line tables only: the reports keep their files and lines, and the
# instrumented build (gtest under ASan and UBSan is slow to compile) takes
# about a third less time than at -O1, which keeps CI within its time on two
# cores; the tests mostly wait on the network, so the slower code costs little.
colcon_cmake_args+=(
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG"
  "-DCMAKE_C_FLAGS=$sanitizer_flags"
  "-DCMAKE_CXX_FLAGS=$sanitizer_flags"
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitizer_flags"
  "-DCMAKE_SHARED_LINKER_FLAGS=$sanitizer_flags"
  "-DCMAKE_MODULE_LINKER_FLAGS=$sanitizer_flags"
  # compat's librclcpp is otherwise built with -Os, which would override -Og.
  -DRCLCPP_COMPAT_OPTIMIZE_SIZE=OFF --no-warn-unused-cli
)

# The linters read sources, and the script and deployment-file checks run no
# instrumented code: the plain suite runs them.
sanitizer_ctest_args=(-LE linter -E '^(workspace_test_script|deployment_files)$')

if [[ "$WS_SANITIZE" == thread ]]; then
  sanitizer_build_args=(--packages-up-to vantrelo_arm_task_center)
  sanitizer_test_args=(--packages-select rclcpp rclcpp_action behaviortree_cpp vantrelo_arm_task_center)
fi
