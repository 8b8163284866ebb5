#!/usr/bin/env bash
# What `make test` runs, quietly: each step's output goes to a log under its
# build folder, one line tells how the step went, and a summary ends the run.
# A failing step prints its whole log (a failing test's whole output with it)
# and makes the run fail; the steps that do not depend on it still run.
# Settings from the Makefile: BUILD ASAN_BUILD FUZZ_BUILD WINDOWS_OUT JOBS FUZZ_SECONDS CMAKE_FLAGS
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build} ASAN_BUILD=${ASAN_BUILD:-build-asan} FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}
WINDOWS_OUT=${WINDOWS_OUT:-$BUILD/windows}
JOBS=${JOBS:-$(nproc)} FUZZ_SECONDS=${FUZZ_SECONDS:-20} CMAKE_FLAGS=${CMAKE_FLAGS:-}
started=$(date +%s)
failed=0
summary=()

seconds_since() { echo $(($(date +%s) - $1)); }
# What of a failed step's log to show: for a ctest run, each failing test's
# whole output (and the list of failures); for anything else, the whole log.
show_failure() {
    local log=$1
    if grep -q 'tests passed, [0-9]* tests\? failed out of' "$log"; then
        awk '/tests passed, [0-9]+ tests? failed out of/ {showing = 0; tail = 1}
             tail {print; next}
             /\*\*\*(Failed|Exception|Timeout)|\*\*\*Not Run/ {showing = 1; print; next}
             showing && (/^ *Start +[0-9]+:/ || /^ *[0-9]+\/[0-9]+ Test +#/) {showing = 0}
             showing {print}' "$log"
    else
        cat "$log"
    fi
}
# step NAME LOG COMMAND...: runs the command with its output in LOG.
step() {
    local name=$1 log=$2
    shift 2
    local begun
    begun=$(date +%s)
    printf '%-48s' "$name ..."
    mkdir -p "$(dirname "$log")"
    if "$@" >"$log" 2>&1; then
        echo " ok ($(seconds_since "$begun") s)"
        return 0
    fi
    echo " FAILED ($(seconds_since "$begun") s)"
    echo "---- from $log"
    show_failure "$log"
    echo "----"
    failed=1
    return 1
}
grouped() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }
# The verdict of a ctest run, from its log: "passed of total (skipped)".
ctest_counts() {
    local log=$1 line total failures skipped
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    failures=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    skipped=$(grep -c '(Skipped)' "$log")
    echo "$((total - failures)) of $total passed, $skipped skipped"
}
configure_and_build() {  # FOLDER CMAKE_ARGS...
    local folder=$1
    shift
    cmake -S . -B "$folder" "$@" $CMAKE_FLAGS && cmake --build "$folder" -j "$JOBS"
}
run_ctest() {  # FOLDER [ENV...]
    local folder=$1
    shift
    env "$@" ctest --test-dir "$folder" --output-on-failure -j "$JOBS"
}

if step "format: the code follows .clang-format" "$BUILD/logs/format.log" make format-check; then
    summary+=("format        the code follows .clang-format")
else
    summary+=("format        FAILED")
fi

if step "build: everything, with the tests" "$BUILD/logs/build.log" \
    configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DACCOUNTS_BENCH=OFF \
        -DACCOUNTS_TEST_PACKAGE=ON; then
    step "tests: the suite" "$BUILD/logs/tests.log" run_ctest "$BUILD"
    summary+=("tests         $(ctest_counts "$BUILD/logs/tests.log")")
else
    summary+=("tests         not run: the build failed")
fi

if step "build: the fuzz target (clang)" "$FUZZ_BUILD/logs/build.log" \
    configure_and_build "$FUZZ_BUILD" -DACCOUNTS_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
    mkdir -p "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/crashes"
    step "fuzz: the text conversions for $FUZZ_SECONDS s" "$FUZZ_BUILD/logs/fuzz.log" \
        "$FUZZ_BUILD/tests/fuzz/fuzz_text" -max_total_time="$FUZZ_SECONDS" -max_len=256 \
        -artifact_prefix="$FUZZ_BUILD/crashes/" "$FUZZ_BUILD/corpus" tests/fuzz/seeds
    runs=$(grep -oE 'Done [0-9]+ runs' "$FUZZ_BUILD/logs/fuzz.log" | grep -oE '[0-9]+' || echo 0)
    mkdir -p "$FUZZ_BUILD/pattern-corpus"
    step "fuzz: the pattern parser for $FUZZ_SECONDS s" "$FUZZ_BUILD/logs/fuzz-pattern.log" \
        "$FUZZ_BUILD/tests/fuzz/fuzz_pattern" -max_total_time="$FUZZ_SECONDS" -max_len=128 \
        -artifact_prefix="$FUZZ_BUILD/crashes/" "$FUZZ_BUILD/pattern-corpus" tests/fuzz/pattern_seeds
    pattern_runs=$(grep -oE 'Done [0-9]+ runs' "$FUZZ_BUILD/logs/fuzz-pattern.log" | grep -oE '[0-9]+' || echo 0)
    mkdir -p "$FUZZ_BUILD/password-rules-corpus"
    step "fuzz: the password rules for $FUZZ_SECONDS s" "$FUZZ_BUILD/logs/fuzz-password-rules.log" \
        "$FUZZ_BUILD/tests/fuzz/fuzz_password_rules" -max_total_time="$FUZZ_SECONDS" -max_len=160 \
        -artifact_prefix="$FUZZ_BUILD/crashes/" "$FUZZ_BUILD/password-rules-corpus" tests/fuzz/password_rules_seeds
    rules_runs=$(grep -oE 'Done [0-9]+ runs' "$FUZZ_BUILD/logs/fuzz-password-rules.log" | grep -oE '[0-9]+' || echo 0)
    crashes=$(find "$FUZZ_BUILD/crashes" -type f | wc -l)
    summary+=("fuzzer        $(grouped "$runs") runs of the text conversions, $(grouped "$pattern_runs") of the pattern parser and $(grouped "$rules_runs") of the password rules, $FUZZ_SECONDS s each, $crashes crashes")
else
    summary+=("fuzzer        not run: the build failed")
fi

if step "build: everything under the sanitizers" "$ASAN_BUILD/logs/build.log" \
    configure_and_build "$ASAN_BUILD" -DACCOUNTS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DACCOUNTS_BENCH=OFF; then
    step "sanitizers: the suite under ASan and UBSan" "$ASAN_BUILD/logs/tests.log" run_ctest "$ASAN_BUILD" \
        ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    summary+=("sanitizers    $(ctest_counts "$ASAN_BUILD/logs/tests.log")")
else
    summary+=("sanitizers    not run: the build failed")
fi

# The Windows build needs the native one (its code page table, its icon, the
# programs its tests compare with); Qt for Windows is built on the first run
# only, then taken from the cache.
if step "build: Windows programs, zip and installer" "$WINDOWS_OUT/logs/build.log" \
    scripts/build-windows.sh "$BUILD" "$WINDOWS_OUT"; then
    step "wine: the Windows build's tests" "$WINDOWS_OUT/logs/tests.log" run_ctest "$WINDOWS_OUT/build"
    summary+=("windows       $(ctest_counts "$WINDOWS_OUT/logs/tests.log") under wine")
else
    summary+=("windows       not run: the build failed")
fi

elapsed=$(seconds_since "$started")
echo
if [ "$failed" = 0 ]; then
    echo "== make test: everything passed in $((elapsed / 60)) min $((elapsed % 60)) s"
else
    echo "== make test: FAILED after $((elapsed / 60)) min $((elapsed % 60)) s (the failing logs are above)"
fi
for line in "${summary[@]}"; do echo "   $line"; done
exit "$failed"
