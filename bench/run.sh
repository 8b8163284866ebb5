#!/usr/bin/env bash
# Runs every benchmark and prints its figures beside their targets. A
# benchmark that cannot run (a program missing, a run that fails) fails the
# whole run; a target missed is said, as "MISSED". Usage: bench/run.sh BUILD_FOLDER
set -euo pipefail
build=${1:-build}
for program in bench/bench_core bench/bench_pump bench/bench_window bench/cli_first_version src/cli/account-generator-cli; do
    [ -x "$build/$program" ] || { echo "bench/run.sh: $build/$program is missing: build it first" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen
verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo MISSED; fi; }
field() { sed -E "s/.*$2.*/\\1/" <<<"$1"; }

echo "== core: random source, clocks, parsing, one account, code page 936 (start-up and conversions)"
"$build/bench/bench_core" --benchmark_min_time=0.2

echo
echo "== PumpEvents with an empty queue (target: at most 500 ns)"
"$build/bench/bench_pump" --benchmark_min_time=0.2

echo
echo "== generation through the real window (offscreen), the initial format"
small=$("$build/bench/bench_window" generate 100000)
large=$("$build/bench/bench_window" generate 1000000)
echo "$small"
echo "$large"
small_s=$(field "$small" ': ([0-9.]+) s,')
large_s=$(field "$large" ': ([0-9.]+) s,')
large_mb=$(field "$large" 'peak memory ([0-9.]+) MB')
echo "  target 1,000,000 in at most 4 s: $large_s s -> $(verdict "$large_s <= 4")"
echo "  target at most 200 MB peak: $large_mb MB -> $(verdict "$large_mb <= 200")"
ratio=$(awk "BEGIN {printf \"%.1f\", $large_s / $small_s}")
echo "  target at most 10 times the 100,000 run: $ratio times -> $(verdict "$ratio <= 10")"

echo
echo "== generation with a screen reader listening, against without (real window, private X server)"
bench/accessibility.sh "$build"

echo
echo "== export of a 1,000,000-line list (target: 1 s, at most two copies of the list beside the box)"
"$build/bench/bench_window" export 1000000

echo
echo "== a list of more than 2 GiB, made in the window and exported whole"
"$build/bench/bench_window" export-2gib

echo
echo "== account-generator-cli"
bench/cli.sh "$build"

echo
echo "== account-generator-cli.exe under wine, beside the Linux build (target: at most 1.3 times its time)"
bench/windows_cli.sh "$build"
