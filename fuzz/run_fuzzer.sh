#!/usr/bin/env bash
# Runs one fuzzer for QUARVEL_FUZZ_SECONDS (default 5) from its seed corpus:
#   run_fuzzer.sh FUZZER SEED_CORPUS WORK_DIR [DICTIONARY] [MAX_LEN]
# New inputs go to WORK_DIR/corpus (the seed corpus in the source tree is
# only read); an input that breaks a promise is saved in WORK_DIR/artifacts
# and the run fails. Copy such an input into the seed corpus once the fault
# is mended: the ordinary tests then replay it for good.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 dict=${4:-} max_len=${5:-}
seconds=${QUARVEL_FUZZ_SECONDS:-5}
mkdir -p "$work/corpus" "$work/artifacts"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
      -artifact_prefix="$work/artifacts/")
[ -n "$dict" ] && args+=(-dict="$dict")
[ -n "$max_len" ] && args+=(-max_len="$max_len")
# Readable stacks in a report; no leaks of our own either.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer
log="$work/last-run.log"
status=0
"$fuzzer" "${args[@]}" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "$(basename "$fuzzer"): an input broke a promise; see $work/artifacts" >&2
  exit "$status"
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "$(basename "$fuzzer"): ${runs:-?} executions in ${seconds} s, no fault" | tee "$work/summary.txt"
