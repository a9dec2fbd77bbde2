#!/usr/bin/env bash
# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

# Fails when a C++ file under the given directories names an identifier of LIST
# (compat_only_identifiers.txt: names only compat declares), naming each use.
# Whole-line // comments are not code and do not count.
# Usage: check_compat_only_identifiers.sh LIST DIR...
set -euo pipefail
list="$1"
shift
if [[ ! -r "$list" ]]; then
  echo "cannot read the identifier list '$list'" >&2
  exit 2
fi
found=0
checked=0
while read -r identifier note; do
  [[ -z "$identifier" || "$identifier" == \#* ]] && continue
  checked=$((checked + 1))
  uses="$(grep -rnwI --include='*.cpp' --include='*.cc' --include='*.hpp' --include='*.h' \
    -e "$identifier" "$@" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)"
  if [[ -n "$uses" ]]; then
    echo "'$identifier' exists only in compat ($note); the real libraries do not have it:"
    echo "$uses"
    found=1
  fi
done < "$list"
if [[ "$checked" -eq 0 ]]; then
  echo "no identifiers in '$list'" >&2
  exit 2
fi
if [[ "$found" -eq 0 ]]; then
  echo "none of the $checked compat-only identifiers appears in: $*"
fi
exit "$found"
