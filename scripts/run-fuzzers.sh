#!/usr/bin/env bash
# Runs each fuzzer for SECONDS on its seeds (tests/data/fuzz-seeds/<name without fuzz_>/), all
# at once, one process each. What a fuzzer finds beyond its seeds goes to a scratch corpus,
# never into the repository; a crash, a leak or a failed check stops that fuzzer with its input
# saved in FUZZ_DIR/crashes/ and fails the run.
# Usage: scripts/run-fuzzers.sh FUZZ_DIR [SECONDS]        (SECONDS 30 unless told)
set -euo pipefail
fuzz_dir=$(cd "$1" && pwd)
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$fuzz_dir/crashes"

pids=()
names=()
for fuzzer in fuzz_backup_import fuzz_vlm_codec; do
  program=$fuzz_dir/fuzz/$fuzzer
  seeds=$root/tests/data/fuzz-seeds/${fuzzer#fuzz_}
  if [ ! -x "$program" ] || [ ! -d "$seeds" ]; then
    echo "run-fuzzers: $program or $seeds is missing (make fuzz builds the fuzzers)" >&2
    exit 1
  fi
  mkdir "$work/$fuzzer"
  dictionary=()
  [ "$fuzzer" = fuzz_backup_import ] && dictionary=(-dict="$root/fuzz/backup.dict")
  # -timeout: an input that takes this long is a hang, and fails like a crash.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    "${dictionary[@]}" -artifact_prefix="$fuzz_dir/crashes/$fuzzer-" \
    "$work/$fuzzer" "$seeds" >"$work/$fuzzer.log" 2>&1 &
  pids+=($!)
  names+=("$fuzzer")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/${names[$i]}.log")
    echo "${names[$i]}: ${runs:-?} inputs in ${seconds} s, no failure"
  else
    failed=1
    echo "${names[$i]}: FAILED; its log ends with:" >&2
    tail -n 40 "$work/${names[$i]}.log" >&2
  fi
done
exit $failed
