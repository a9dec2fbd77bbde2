# Sourced by env.sh when WS_SANITIZE is set (scripts/test --sanitize KIND):
# the compiler and linker flags of the instrumented build and the runtime
# options every test and every process a test starts inherits.
#
# address: ASan + UBSan over the whole workspace. Every library and
#   executable is instrumented, so the processes the tests start (the node,
#   armctl, the test peers) carry the runtime themselves and plug-ins opened
#   with dlopen find it already loaded: nothing needs LD_PRELOAD. UBSan does
#   not recover, so the first finding ends the process and fails its test.
# thread: TSan over the threaded core (rclcpp, rclcpp_action,
#   behaviortree_cpp, the node). Cyclone DDS is not instrumented; the
#   suppression file lists only what lies wholly inside it.
sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/sanitizers"

case "$WS_SANITIZE" in
  address)
    sanitizer_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    # Leaks are checked: every process the suite runs must free what it
    # allocates (or appear, with its reason, in the leak suppressions).
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  thread)
    sanitizer_flags="-fsanitize=thread -fno-omit-frame-pointer"
    export TSAN_OPTIONS="suppressions=$sanitizer_dir/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1:print_suppressions=0"
    ;;
  *)
    echo "unknown sanitizer '$WS_SANITIZE' (address or thread)" >&2
    return 2
    ;;
esac

colcon_cmake_args+=(
  "-DCMAKE_C_FLAGS=$sanitizer_flags"
  "-DCMAKE_CXX_FLAGS=$sanitizer_flags"
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitizer_flags"
  "-DCMAKE_SHARED_LINKER_FLAGS=$sanitizer_flags"
  "-DCMAKE_MODULE_LINKER_FLAGS=$sanitizer_flags"
)

if [[ "$WS_SANITIZE" == thread ]]; then
  sanitizer_build_args=(--packages-up-to vantrelo_arm_task_center)
  sanitizer_test_args=(--packages-select rclcpp rclcpp_action behaviortree_cpp vantrelo_arm_task_center)
fi
