#!/usr/bin/env bash
# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

# The deployment pieces: the systemd unit passes `systemd-analyze verify` with
# no complaint at all, and the launch file is valid Python that defines
# generate_launch_description and sets only name parameters the sample
# parameter file has (the node declares whatever it is given, so a misspelt
# one would be taken silently and move nothing).
#   check_deployment_files.sh <systemd unit> <launch file> <parameter file>
set -euo pipefail
unit="$1"
launch_file="$2"
params_file="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# verify reports unknown keys and bad values as warnings and still exits 0.
cp "$unit" "$work/"
if ! report="$(systemd-analyze verify "$work/$(basename "$unit")" 2>&1)"; then
  echo "FAIL: systemd-analyze verify refused $unit:"
  echo "$report"
  exit 1
fi
if [[ -n "$report" ]]; then
  echo "FAIL: systemd-analyze verify complained about $unit:"
  echo "$report"
  exit 1
fi

/usr/bin/python3 - "$launch_file" "$params_file" <<'PY'
import ast
import importlib.util
import sys
import types

import yaml

launch_file, params_file = sys.argv[1:3]
tree = ast.parse(open(launch_file).read(), launch_file)
names = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
if 'generate_launch_description' not in names:
    sys.exit('FAIL: %s defines no generate_launch_description()' % launch_file)

# Load it without ROS 2: the launch modules it imports are stand-ins here.
for module, members in {
        'ament_index_python.packages': ['get_package_share_directory'],
        'launch': ['LaunchDescription'],
        'launch.actions': ['DeclareLaunchArgument', 'OpaqueFunction'],
        'launch.substitutions': ['LaunchConfiguration'],
        'launch_ros.actions': ['Node']}.items():
    stand_in = types.ModuleType(module)
    for member in members:
        setattr(stand_in, member, object)
    sys.modules[module] = stand_in
spec = importlib.util.spec_from_file_location('arm_launch', launch_file)
arm_launch = importlib.util.module_from_spec(spec)
spec.loader.exec_module(arm_launch)

known = set(yaml.safe_load(open(params_file))['/**']['ros__parameters'])
for argument, targets in arm_launch.NAME_ARGUMENTS:
    unknown = [target for target in targets if target not in known]
    if unknown:
        sys.exit('FAIL: launch argument %s sets %s, which %s does not have'
                 % (argument, ', '.join(unknown), params_file))
got = arm_launch.endpoint_parameters({
    'action_name': '/arm2/arm_task_center', 'stop_topic': '',
    'exception_handle': '/arm2/exception_handle', 'exception_topic': '/arm2/reports'})
want = {'arm_task_center_action': '/arm2/arm_task_center',
        'exception_handle_service': '/arm2/exception_handle',
        'exception_handle_topic': '/arm2/reports'}
if got != want:
    sys.exit('FAIL: endpoint_parameters gave %s, expected %s' % (got, want))
for text, want in (('', {}), ('1669', {'monitor_port': 1669}),
                   ('port', {'monitor_port': 'port'})):
    got = arm_launch.monitor_port_parameter(text)
    if got != want:
        sys.exit('FAIL: monitor_port_parameter(%r) gave %s, expected %s' % (text, got, want))
PY
echo "deployment files: the unit verifies cleanly, the launch file parses and sets known parameters"
