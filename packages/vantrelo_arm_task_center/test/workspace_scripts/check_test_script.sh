#!/usr/bin/env bash
# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

# Runs the workspace's scripts/test on a throw-away workspace (a copy of the
# scripts and two small packages) and checks what it promises: each DDS test
# gets a ROS domain of its own even when the caller sets ROS_DOMAIN_ID, a
# failing test makes the run fail, and a later run judges only its own results.
#   check_test_script.sh <repository root>
set -euo pipefail
repo_root="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ws="$work/ws"
mkdir -p "$ws/scripts" "$ws/packages"
cp "$repo_root/scripts/env.sh" "$repo_root/scripts/setup" "$repo_root/scripts/build" \
  "$repo_root/scripts/test" "$ws/scripts/"
cp -r "$here/scripts_probe" "$here/probe_fails" "$ws/packages/"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The caller's domain lies outside the range the isolated runner hands out
# (1-100), so a test that reports it has inherited it rather than been given it.
caller_domain=150

# run <log> <rendezvous> [scripts/test arguments]: the exit status of scripts/test.
run() {
  local log="$1" rendezvous="$2"
  shift 2
  local status=0
  # The throw-away workspace has trees of its own: nothing of the suite that
  # runs this test (a sanitizer build's bases and tag) may point it elsewhere.
  env -u WS_SANITIZE -u WS_BUILD_TAG -u WS_BUILD_BASE -u WS_INSTALL_BASE -u WS_LOG_BASE \
    ROS_DOMAIN_ID="$caller_domain" PROBE_RENDEZVOUS="$rendezvous" CTEST_PARALLEL_LEVEL=4 \
    bash "$ws/scripts/test" "$@" >"$log" 2>&1 || status=$?
  echo "$status"
}

status="$(run "$work/first.log" "$work/rendezvous-1")"
echo "--- first run (probe_fails included): status $status"
tail -n 25 "$work/first.log"
if [[ "$status" == 0 ]]; then
  fail "scripts/test exited 0 although always_fails failed"
fi
grep -q "always_fails" "$work/first.log" || fail "the failing test is not named in the summary"
for name in first second; do
  grep -Eq "Test +#[0-9]+: meet_$name .*Passed" "$work/first.log" ||
    fail "meet_$name did not pass: with ROS_DOMAIN_ID=$caller_domain set by the caller, the two met or failed"
done
first_domain="$(cat "$work/rendezvous-1/first" 2>/dev/null || echo missing)"
second_domain="$(cat "$work/rendezvous-1/second" 2>/dev/null || echo missing)"
echo "domains: meet_first $first_domain, meet_second $second_domain"
if [[ "$first_domain" == "$caller_domain" || "$second_domain" == "$caller_domain" || "$first_domain" == "$second_domain" ]]; then
  fail "the two tests did not get domains of their own"
fi

status="$(run "$work/second.log" "$work/rendezvous-2" --packages-skip probe_fails)"
echo "--- second run (probe_fails not tested; its failed result of the first run is left over): status $status"
tail -n 15 "$work/second.log"
if [[ "$status" != 0 ]]; then
  fail "scripts/test exited $status for a run whose tests all passed"
fi

if ((failures)); then
  exit 1
fi
echo "scripts/test: isolation, failure status and fresh results as promised"
