# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

# Sourced by the other scripts: a PATH whose python3 is Debian's (ament's
# CMake helpers need its ament_package module; a pyenv or venv python3 earlier
# in PATH lacks it), the network defaults and the workspace's directories.
WS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# One build, install and log tree per stack: a build against a sourced ROS 2
# must neither reuse nor link what the compat build made (colcon would find
# its packages up to date). WS_BUILD_TAG (set by the caller, e.g. by a
# script building a variant) adds a tag of its own: build-humble-<tag>.
ws_tags=()
if [[ -n "${ROS_DISTRO:-}" ]]; then
  if [[ ! "$ROS_DISTRO" =~ ^[a-z][a-z0-9_]*$ ]]; then
    echo "scripts/env.sh: ROS_DISTRO must be a distribution name like 'humble', got '$ROS_DISTRO'" >&2
    return 1
  fi
  ws_tags+=("$ROS_DISTRO")
fi
if [[ -n "${WS_BUILD_TAG:-}" ]]; then
  if [[ ! "$WS_BUILD_TAG" =~ ^[a-z0-9_]+$ ]]; then
    echo "scripts/env.sh: WS_BUILD_TAG must be lower-case letters, digits and '_', got '$WS_BUILD_TAG'" >&2
    return 1
  fi
  ws_tags+=("$WS_BUILD_TAG")
fi
# COMPAT_WIRE_DISTRO=jazzy: compat speaks ROS 2 Jazzy's wire conventions
# (compat/rclcpp/README.md), in trees of their own; Humble's are the default.
ws_wire_cmake_args=()
case "${COMPAT_WIRE_DISTRO:-humble}" in
  humble) ;;
  jazzy)
    if [[ -z "${ROS_DISTRO:-}" ]]; then
      ws_tags+=("wire_jazzy")
      ws_wire_cmake_args=(-DCOMPAT_WIRE_DISTRO=jazzy --no-warn-unused-cli)
    fi
    ;;
  *)
    echo "scripts/env.sh: COMPAT_WIRE_DISTRO must be 'humble' or 'jazzy', got '$COMPAT_WIRE_DISTRO'" >&2
    return 1
    ;;
esac
ws_suffix=""
for tag in "${ws_tags[@]}"; do
  ws_suffix+="-$tag"
done
WS_BUILD_BASE="${WS_BUILD_BASE:-$WS_ROOT/build$ws_suffix}"
WS_INSTALL_BASE="${WS_INSTALL_BASE:-$WS_ROOT/install$ws_suffix}"
WS_LOG_BASE="${WS_LOG_BASE:-$WS_ROOT/log$ws_suffix}"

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

# Everything this workspace starts stays on the loopback interface, unless the
# caller chose otherwise. An explicit CYCLONEDDS_URI is that choice: real
# rmw_cyclonedds_cpp adds its own loopback interface on top of the URI's when
# ROS_LOCALHOST_ONLY=1 and then refuses to start ("the same interface may not
# be selected twice"), so the URI must select the interfaces alone.
# Jazzy's rcl calls ROS_LOCALHOST_ONLY deprecated (a warning at every start)
# and takes ROS_AUTOMATIC_DISCOVERY_RANGE; with LOCALHOST, its
# rmw_cyclonedds_cpp still selects the machine's network interface and sends
# data to that address, so the loopback interface is chosen as well.
# ros_environment's set-up fills in both when unset (ROS_LOCALHOST_ONLY=0,
# ROS_AUTOMATIC_DISCOVERY_RANGE=SUBNET): to stay on loopback with a genuine
# ROS 2, set them before sourcing its setup.bash.
loopback_only_uri='<CycloneDDS><Domain><General><Interfaces><NetworkInterface address="127.0.0.1"/></Interfaces></General></Domain></CycloneDDS>'
if [[ -z "${CYCLONEDDS_URI:-}" ]]; then
  case "${ROS_DISTRO:-}" in
    '' | humble)
      if [[ -z "${ROS_LOCALHOST_ONLY:-}" ]]; then
        export ROS_LOCALHOST_ONLY=1
      fi
      ;;
    *)
      if [[ -z "${ROS_LOCALHOST_ONLY:-}" && -z "${ROS_AUTOMATIC_DISCOVERY_RANGE:-}" ]]; then
        export ROS_AUTOMATIC_DISCOVERY_RANGE=LOCALHOST
      fi
      if [[ "${ROS_AUTOMATIC_DISCOVERY_RANGE:-}" == LOCALHOST || "${ROS_LOCALHOST_ONLY:-}" == 1 ]]; then
        export CYCLONEDDS_URI="$loopback_only_uri"
      fi
      ;;
  esac
fi

colcon_common_args=(--log-base "$WS_LOG_BASE")
if [[ -n "${ROS_DISTRO:-}" ]]; then
  # A sourced ROS 2 installation provides rclcpp, rclcpp_action, the message
  # packages and behaviortree_cpp: build (and test) only the system against it,
  # with the ROS-free test launcher beside it.
  ws_base_paths=("$WS_ROOT/testing" "$WS_ROOT/packages")
else
  ws_base_paths=("$WS_ROOT/testing" "$WS_ROOT/compat" "$WS_ROOT/packages")
fi
colcon_build_args=(--merge-install --build-base "$WS_BUILD_BASE" --install-base "$WS_INSTALL_BASE"
  --base-paths "${ws_base_paths[@]}")
colcon_test_args=(--merge-install --build-base "$WS_BUILD_BASE" --install-base "$WS_INSTALL_BASE"
  --base-paths "${ws_base_paths[@]}")
# colcon takes everything after --cmake-args as CMake arguments: keep it last.
# The repository's style for ament_clang_format, not the installed linter's
# default (Jazzy's puts an enum's brace on a line of its own).
colcon_cmake_args=(--cmake-args -DPython3_EXECUTABLE=/usr/bin/python3 -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-Dament_cmake_clang_format_CONFIG_FILE=$WS_ROOT/.clang-format" "${ws_wire_cmake_args[@]}")
# WS_DEBUG_INFO=lines keeps only line tables (-g1): about a third less compile
# time, and stack traces still name files and lines. CI builds so.
case "${WS_DEBUG_INFO:-full}" in
  full) ;;
  lines)
    colcon_cmake_args+=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
    ;;
  *)
    echo "scripts/env.sh: WS_DEBUG_INFO must be 'full' or 'lines', got '$WS_DEBUG_INFO'" >&2
    return 1
    ;;
esac

sanitizer_build_args=()
sanitizer_test_args=()
sanitizer_ctest_args=()
sanitizer_verdict() { return 0; }
if [[ -n "${WS_SANITIZE:-}" ]]; then
  source "$WS_ROOT/scripts/sanitizers.sh"
fi
