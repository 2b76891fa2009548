#!/usr/bin/env bash
# Runs the fuzz targets of a WSJ_FUZZ build, each for a bounded time, from
# its committed seeds, under AddressSanitizer and UndefinedBehaviorSanitizer.
#   tests/fuzz/run_fuzzers.sh BUILD_DIR [TARGET...]     (default: every target)
# WSJ_FUZZ_SECONDS  seconds per target (default 30)
# WSJ_FUZZ_JOBS     targets run at once (default: the number of CPUs)
# Inputs found along the way go to BUILD_DIR/corpus/TARGET/ (kept for the
# next run); a crash, leak, timeout or out-of-memory input is saved as
# BUILD_DIR/crashes/TARGET/{crash,leak,timeout,oom}-SHA1, with the log in
# BUILD_DIR/logs/TARGET.log.  Replay one with
#   BUILD_DIR/tests/fuzz/fuzz_TARGET FILE
# Exit status 0 when every target finished its time without a finding.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:?usage: run_fuzzers.sh BUILD_DIR [TARGET...]}
shift
seconds=${WSJ_FUZZ_SECONDS:-30}
jobs=${WSJ_FUZZ_JOBS:-$(nproc)}
seeds=$root/tests/fuzz/corpus
out=$build

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$binary" ] && targets+=("${binary##*/fuzz_}")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets under $build/tests/fuzz (configure with -DWSJ_FUZZ=ON and build)"
  exit 1
fi

# Longest input each target makes use of (more bytes only repeat values).
max_len() {
  case $1 in
    table | spc) echo 65536 ;;
    polyfit | any_length | batch | despike) echo 32768 ;;
    *) echo 16384 ;;
  esac
}

run_one() {
  local target=$1
  local binary=$build/tests/fuzz/fuzz_$target
  rm -rf "$out/crashes/$target"
  mkdir -p "$out/corpus/$target" "$out/crashes/$target" "$out/logs"
  if [ ! -x "$binary" ]; then
    echo "missing $binary" >"$out/logs/$target.log"
    return 1
  fi
  # The first corpus directory receives new inputs; the seeds are only read.
  local corpora=("$out/corpus/$target")
  [ -d "$seeds/$target" ] && corpora+=("$seeds/$target")
  "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len="$(max_len "$target")" -print_final_stats=1 \
    -artifact_prefix="$out/crashes/$target/" \
    "${corpora[@]}" >"$out/logs/$target.log" 2>&1
}

report() {
  local target=$1 status=$2
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$target.log")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $target: ok, ${runs:-?} inputs in ${seconds} s"
    return 0
  fi
  echo "FAIL fuzz $target (status $status); log $out/logs/$target.log"
  grep -E 'ERROR|check failed|SUMMARY|Test unit written' "$out/logs/$target.log" | head -n 8
  for input in "$out/crashes/$target"/*; do
    [ -e "$input" ] && echo "  replay: $build/tests/fuzz/fuzz_$target $input"
  done
  return 1
}

failed=0
declare -A running=()  # pid -> target
for target in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do
    wait -n -p done_pid
    status=$?
    report "${running[$done_pid]}" "$status" || failed=1
    unset "running[$done_pid]"
  done
  run_one "$target" &
  running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do
  wait -n -p done_pid
  status=$?
  report "${running[$done_pid]}" "$status" || failed=1
  unset "running[$done_pid]"
done

if [ $failed -ne 0 ]; then
  echo "fuzzing found a problem: see the inputs under $out/crashes/"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, nothing found"
