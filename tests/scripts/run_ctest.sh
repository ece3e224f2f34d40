#!/usr/bin/env bash
# scripts/run-ctest and scripts/unstarted-tests on scratch ctest folders whose
# test programs are small shell scripts: only a program that wrote nothing
# but the loader's refusal for want of memory and ended with the loader's
# exit status (127) runs once more; every other failure fails the run at
# once, whatever gtest's colours or brevity, and whatever a child it started
# wrote.
#   tests/scripts/run_ctest.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

refusal() { # the loader's line for the program $1
  echo "$1: error while loading shared libraries: libQt6Core.so.6: cannot apply additional memory protection after relocation: Cannot allocate memory"
}
esc=$'\033'

# Program bodies, one per behaviour; $0 is the program, $runs its run count.
# shellcheck disable=SC2028 # a "\n" in a body is for the program's own printf
body() {
  case $1 in
    passes) echo 'echo "[==========] Running 1 test from 1 test suite."; echo "[  PASSED  ] 1 test."' ;;
    refused_once) echo "if [ \"\$runs\" -eq 1 ]; then $(declare -f refusal); refusal \"\$0\" >&2; exit 127; fi; echo '[  PASSED  ] 1 test.'" ;;
    refused) echo "$(declare -f refusal); refusal \"\$0\" >&2; exit 127" ;;
    other_refusal) echo "echo \"\$0: error while loading shared libraries: libgone.so.1: cannot open shared object file: No such file or directory\" >&2; exit 127" ;;
    child_refused) echo "echo '[==========] Running 1 test from 1 test suite.'; echo '[ RUN      ] Profile.Starts'; $(declare -f refusal); refusal /build/devnet >&2; echo '[  FAILED  ] Profile.Starts (5 ms)'; exit 1" ;;
    coloured) echo "printf '${esc}[0;32m[==========] ${esc}[mRunning 1 test from 1 test suite.\n'; $(declare -f refusal); refusal /build/devnet >&2; printf '${esc}[0;31m[  FAILED  ] ${esc}[mProfile.Starts (5 ms)\n'; exit 1" ;;
    brief) echo "$(declare -f refusal); refusal /build/devnet >&2; echo 'test_run_profile.cpp:40: Failure'; echo '[  FAILED  ] Profile.Starts (5 ms)'; exit 1" ;;
    child_refused_then_crash) echo "$(declare -f refusal); refusal /build/devnet >&2; kill -SEGV \$\$" ;;
    fails) echo "echo '[  FAILED  ] A.b (1 ms)'; exit 1" ;;
  esac
}

# check NAME WANT_STATUS WANT_RERUN "PROGRAM:BEHAVIOUR:RUNS ..."
check() {
  local name=$1 want_status=$2 want_rerun=$3 programs=$4
  local dir
  dir="$root/$(echo "$name" | tr -c 'a-z0-9\n' '_')"
  mkdir -p "$dir/bin" "$dir/runs"
  : > "$dir/CTestTestfile.cmake"
  local spec program behaviour
  for spec in $programs; do
    IFS=: read -r program behaviour _ <<< "$spec"
    {
      echo '#!/bin/sh'
      echo "runs=\$((\$(cat '$dir/runs/$program' 2>/dev/null || echo 0) + 1)); echo \$runs > '$dir/runs/$program'"
      body "$behaviour"
    } > "$dir/bin/$program"
    chmod +x "$dir/bin/$program"
    echo "add_test($program \"$dir/bin/$program\")" >> "$dir/CTestTestfile.cmake"
  done
  local status=0
  "$source_dir/scripts/run-ctest" "$dir" > "$dir/output" 2>&1 || status=$?
  local problems=()
  if [ "$want_status" = pass ] && [ "$status" -ne 0 ]; then problems+=("the run failed ($status)"); fi
  if [ "$want_status" = fail ] && [ "$status" -eq 0 ]; then problems+=("the run passed"); fi
  local rerun=none
  if grep -q "could not start; running them once more" "$dir/output"; then
    rerun=$(awk '/could not start; running them once more/ { on = 1; next } on && /^  [^ ]/ { print $1; next } { on = 0 }' \
      "$dir/output" | paste -sd, -)
  fi
  [ "$rerun" = "$want_rerun" ] || problems+=("ran again: $rerun, not $want_rerun")
  for spec in $programs; do
    IFS=: read -r program _ runs <<< "$spec"
    local ran
    ran=$(cat "$dir/runs/$program" 2>/dev/null || echo 0)
    [ "$ran" = "$runs" ] || problems+=("$program ran $ran times, not $runs")
  done
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    failures=$((failures + 1))
    echo "FAILED: $name: ${problems[*]}"
    sed 's/^/    | /' "$dir/output"
  fi
}

check "refused by the loader once" pass a \
  "a:refused_once:2 b:passes:1"
check "refused by the loader twice" fail a \
  "a:refused:2"
check "refused for another reason" fail none \
  "a:other_refusal:1"
check "ran and failed with a loader message from a child" fail none \
  "a:child_refused:1"
check "ran and failed, coloured" fail none \
  "a:coloured:1"
check "ran and failed, brief" fail none \
  "a:brief:1"
check "wrote only a child's refusal, then crashed" fail none \
  "a:child_refused_then_crash:1"
check "a mix of refused and failed" fail none \
  "a:refused_once:1 b:fails:1 c:passes:1"

[ "$failures" -eq 0 ]
