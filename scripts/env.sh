# Sourced by the other scripts: a PATH whose python3 is Debian's (ament's
# CMake helpers need its ament_package module; a pyenv or venv python3 earlier
# in PATH lacks it) and the workspace's directories.
WS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WS_BUILD_BASE="${WS_BUILD_BASE:-$WS_ROOT/build}"
WS_INSTALL_BASE="${WS_INSTALL_BASE:-$WS_ROOT/install}"
WS_LOG_BASE="${WS_LOG_BASE:-$WS_ROOT/log}"

clean_path=""
IFS=: read -r -a path_parts <<<"$PATH"
for p in "${path_parts[@]}"; do
  case "$p" in
    *pyenv*|*/.venv/*|*/venv/*) ;;
    *) clean_path="${clean_path:+$clean_path:}$p" ;;
  esac
done
export PATH="$clean_path"
unset PYENV_VERSION VIRTUAL_ENV PYTHONHOME
export PYTHONNOUSERSITE=1

# Everything this workspace starts stays on the loopback interface.
export ROS_LOCALHOST_ONLY="${ROS_LOCALHOST_ONLY:-1}"

colcon_common_args=(--log-base "$WS_LOG_BASE")
colcon_build_args=(--merge-install --build-base "$WS_BUILD_BASE" --install-base "$WS_INSTALL_BASE")
# colcon takes everything after --cmake-args as CMake arguments: keep it last.
colcon_cmake_args=(--cmake-args -DPython3_EXECUTABLE=/usr/bin/python3 -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ -n "${ROS_DISTRO:-}" ]]; then
  # A sourced ROS 2 installation provides rclcpp, rclcpp_action, the message
  # packages and behaviortree_cpp: build only the system against it.
  colcon_build_args+=(--base-paths "$WS_ROOT/packages")
else
  colcon_build_args+=(--base-paths "$WS_ROOT/compat" "$WS_ROOT/packages")
fi

sanitizer_build_args=()
sanitizer_test_args=()
sanitizer_verdict() { return 0; }
if [[ -n "${WS_SANITIZE:-}" ]]; then
  source "$WS_ROOT/scripts/sanitizers.sh"
fi
