#!/usr/bin/env bash
# account-generator-cli.exe under wine beside the Linux build of the same
# sources, run for run (target: the Windows build within 1.3 times the Linux
# build's time on each run), both writing to tmpfs; the same bytes checked.
# The Windows build is made here without the window (no Qt for Windows
# needed), from the bench build's code page table. A wine process's start
# (about a second on a cold prefix) is in its times, and printed apart.
# Usage: bench/windows_cli.sh BENCH_BUILD_FOLDER
set -euo pipefail
build=$(realpath "${1:-build-bench}")
cross="$build/windows"
cmake -S "$(dirname "$0")/.." -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$(dirname "$0")/../cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DACCOUNTS_WINDOW=OFF -DBUILD_TESTING=OFF \
    -DACCOUNTS_CP936_TABLE="$build/src/text/cp936_table.cpp" >"$cross.log" 2>&1 &&
    cmake --build "$cross" -j "$(nproc)" --target account-generator-cli >>"$cross.log" 2>&1 ||
    { cat "$cross.log"; exit 1; }
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
fast=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$fast"' EXIT
# A wine program reading a pipe that stays open until the script ends keeps
# one wine server up for all the runs, so that none pays for starting it.
tail --pid=$$ -f /dev/null | wine cmd >/dev/null 2>&1 &
/usr/bin/python3 - "$build/src/cli/account-generator-cli" "$cross/src/cli/account-generator-cli.exe" "$fast" <<'PY'
import filecmp, os, subprocess, sys, time
linux, windows, fast = sys.argv[1], sys.argv[2], sys.argv[3]

def seconds(command, output):
    if os.path.exists(output):
        os.remove(output)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

start = min(seconds(["wine", windows, "--version"], f"{fast}/none") for _ in range(3))
print(f"a wine process's start and end (--version): {start:.2f} s")
count = 50_000_000
missed = []
for label, extra in [("--seed -j 1", ["--seed", "1", "-j", "1"]), ("--seed", ["--seed", "1"]),
                     ("--unique --seed", ["--unique", "--seed", "1"]),
                     ("-p '[a-z]{3}\\h{2}\\d{2,4}' --seed", ["-p", "[a-z]{3}\\h{2}\\d{2,4}", "--seed", "1"])]:
    linux_s = min(seconds([linux, "-n", str(count), "-q", "-o", f"{fast}/linux.txt", *extra], f"{fast}/linux.txt")
                  for _ in range(3))
    windows_s = min(seconds(["wine", windows, "-n", str(count), "-q", "-o", f"{fast}/windows.txt", *extra],
                            f"{fast}/windows.txt") for _ in range(3))
    same = filecmp.cmp(f"{fast}/linux.txt", f"{fast}/windows.txt", shallow=False)
    ratio = windows_s / linux_s
    met = ratio <= 1.3 and same
    print(f"{label}: {count:,} accounts, Linux {count / linux_s:,.0f}/s ({linux_s:.2f} s), "
          f"Windows under wine {count / windows_s:,.0f}/s ({windows_s:.2f} s), {'the same bytes' if same else 'DIFFERENT BYTES'}")
    print(f"  target at most 1.3 times Linux's time: {ratio:.2f} times -> {'met' if met else 'MISSED'}")
    if not met:
        missed.append(label)
    os.remove(f"{fast}/linux.txt")
    os.remove(f"{fast}/windows.txt")
print(f"  {len(missed)} targets missed" if missed else "  every target met")
PY
