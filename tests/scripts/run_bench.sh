#!/usr/bin/env bash
# scripts/run-bench on scratch folders of small shell programs: every program
# runs, one that fails, reports a benchmark's error or passes its time bound
# is named and fails the run at the end; the node balance run is pinned
# within the cores the script was given, and its stand-ins too.
#   tests/scripts/run_bench.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

# Program bodies; each notes that it ran in $dir/ran.
body() {
  case $1 in
    passes) echo 'echo "BM_Passes 1 ms"' ;;
    fails) echo 'echo "BM_Fails 1 ms"; exit 3' ;;
    reports_error) echo "echo \"BM_Error ERROR OCCURRED: 'the grid was not shown'\"" ;;
    hangs) echo 'sleep 60' ;;
    pinned) echo "echo \"\$(taskset -pc \$\$ | sed 's/.*: //') \$BENCH_STANDIN_CPUS\" > \"\$(dirname \"\$0\")/pinned\"" ;;
  esac
}

# check NAME CPUS STANDINS WANT_STATUS "PROGRAM:BEHAVIOUR ..." [WANT_PINNED] [WANT_NAMED...]
check() {
  local name=$1 cpus=$2 standins=$3 want_status=$4 programs=$5 want_pinned=${6:-} named=("${@:7}")
  local dir
  dir="$root/$(echo "$name" | tr -c 'a-z0-9\n' '_')"
  mkdir -p "$dir"
  local spec program behaviour
  for spec in $programs; do
    IFS=: read -r program behaviour <<< "$spec"
    # shellcheck disable=SC2016 # expanded by the program
    printf '#!/bin/sh\necho "%s" >> "$(dirname "$0")/ran"\n%s\n' "$program" "$(body "$behaviour")" > "$dir/$program"
    chmod +x "$dir/$program"
  done
  mkdir -p "$dir/bench_x_autogen" # not a program
  local status=0 started=$SECONDS
  BENCH_TIMEOUT=1 BENCH_STANDIN_CPUS=$standins taskset -c "$cpus" "$source_dir/scripts/run-bench" "$dir" > "$dir/output" 2>&1 || status=$?
  local problems=()
  [ "$status" -eq "$want_status" ] || problems+=("exit status $status, not $want_status")
  [ $((SECONDS - started)) -lt 30 ] || problems+=("took $((SECONDS - started)) s: a time bound did not end its program")
  if [ "$want_status" -ne 2 ]; then
    for spec in $programs; do
      grep -qx "${spec%%:*}" "$dir/ran" 2>/dev/null || problems+=("${spec%%:*} did not run")
    done
  elif [ -f "$dir/ran" ]; then
    problems+=("a program ran")
  fi
  if [ -n "$want_pinned" ] && [ "$(cat "$dir/pinned" 2>/dev/null)" != "$want_pinned" ]; then
    problems+=("pinned \"$(cat "$dir/pinned" 2>/dev/null)\", not \"$want_pinned\" (cores, then stand-in cores)")
  fi
  local n
  for n in "${named[@]}"; do
    grep -q "^  $n" "$dir/output" || problems+=("\"$n\" not named")
  done
  if [ "$want_status" -eq 0 ] && grep -q "failed" "$dir/output"; then problems+=("a failure named"); fi
  if [ ${#problems[@]} -gt 0 ]; then
    echo "FAILED: $name: ${problems[*]}"
    sed 's/^/    /' "$dir/output"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

# The cores this test may use, of which it gives the script the last ones:
# the node balance run must stay within those, whichever they are (under
# `taskset -c 6,7`, nproc says 2, and core 1 was not given).
mapfile -t own < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r a b; do seq "$a" "${b:-$a}"; done)
last=${own[-1]}

check "all pass, one core" "$last" "" 0 "bench_a:passes bench_node_balances:pinned" "$last $last"
if [ ${#own[@]} -ge 2 ]; then
  before=${own[-2]}
  check "all pass, two cores" "$before,$last" "" 0 "bench_a:passes bench_node_balances:pinned" "$last $before"
  check "stand-ins named within the cores" "$before,$last" "$last" 0 "bench_node_balances:pinned" "$last $last"
  check "stand-ins named outside the cores" "$last" "$before" 2 "bench_a:passes bench_node_balances:pinned"
fi
check "failures are named, the rest run" "$last" "" 1 \
  "bench_a:passes bench_error:reports_error bench_fails:fails bench_hangs:hangs bench_node_balances:pinned bench_z:passes" \
  "$last $last" "bench_error (a benchmark's error)" "bench_fails (exit status 3)" "bench_hangs (not ended within 1 s)"

if [ "$failures" -gt 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "all cases passed"
