#!/usr/bin/env bash
# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

# The deployment pieces: the systemd unit passes `systemd-analyze verify` with
# no complaint at all, and the launch file is valid Python that defines
# generate_launch_description.
#   check_deployment_files.sh <systemd unit> <launch file>
set -euo pipefail
unit="$1"
launch_file="$2"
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

/usr/bin/python3 - "$launch_file" <<'PY'
import ast
import sys

tree = ast.parse(open(sys.argv[1]).read(), sys.argv[1])
names = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
if 'generate_launch_description' not in names:
    sys.exit('FAIL: %s defines no generate_launch_description()' % sys.argv[1])
PY
echo "deployment files: the unit verifies cleanly, the launch file parses"
