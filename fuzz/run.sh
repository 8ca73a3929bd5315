#!/usr/bin/env bash
# run.sh BUILD SECONDS [HARNESS...]: runs each harness (all of them when none is named) of the fuzz
# build in BUILD for SECONDS, from the seeds in fuzz/corpus/HARNESS. What it finds on the way goes
# to a corpus folder of its own under BUILD (fuzz-corpus/HARNESS), kept for the next run; the seeds
# in the tree are only read. A finding stops the run: its input is written to BUILD as
# crash-..., leak-... or timeout-..., to be replayed with BUILD/HARNESS FILE.
set -euo pipefail
build=$(realpath "$1") seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_cursorfile fuzz_urilist fuzz_console fuzz_cursorart fuzz_pnginflate fuzz_pnglibpng)

for harness in "${harnesses[@]}"; do
    corpus=$build/fuzz-corpus/$harness
    mkdir -p "$corpus"
    echo "-- $harness, ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$build/" "$corpus" "$here/corpus/$harness" \
        2>"$build/fuzz-$harness.log" || {
        tail -40 "$build/fuzz-$harness.log" >&2
        echo "$harness found a fault; its log: $build/fuzz-$harness.log" >&2
        exit 1
    }
    grep -E '^#[0-9]+ *DONE' "$build/fuzz-$harness.log" || tail -1 "$build/fuzz-$harness.log"
done
