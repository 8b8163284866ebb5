#!/usr/bin/env bash
# account-generator-cli against its targets, to a file, in one run: with
# --seed (at least 15,000,000 accounts a second) and with the clock (at least
# 8,000,000), --unique (at least half the plain rate; the full 26^4 of
# --letters 4 in well under a second), under 20 MB of memory each; beside the
# plain mode as it was before (bench/cli_today.cpp) and Python Faker.
# Usage: bench/cli.sh BUILD_FOLDER
set -euo pipefail
build=${1:-build}
cli="$build/src/cli/account-generator-cli"
today="$build/bench/cli_today"
for program in "$cli" "$today"; do
    [ -x "$program" ] || { echo "bench/cli.sh: $program is missing: build it first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$cli" "$today" "$work" <<'PY'
import subprocess, sys, time
cli, today, work = sys.argv[1], sys.argv[2], sys.argv[3]
missed = []

def run(command):
    """Seconds and peak memory (MB) of one run of a command, as /usr/bin/time
    sees them (the fork of this script is not counted)."""
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit(f"bench/cli.sh: {' '.join(command)} failed with status {result.returncode}: {result.stderr}")
    return seconds, int(result.stderr.strip().splitlines()[-1]) / 1024

def target(name, met, figure):
    print(f"  target {name}: {figure} -> {'met' if met else 'MISSED'}")
    if not met:
        missed.append(name)

count = 50_000_000
rates = {}
for label, extra in [("--seed", ["--seed", "1"]), ("clock", []), ("--unique --seed", ["--unique", "--seed", "1"])]:
    seconds, peak = run([cli, "--count", str(count), "-q", "--output", f"{work}/cli.txt", *extra])
    rates[label] = count / seconds
    print(f"account-generator-cli {label}: {count:,} accounts in {seconds:.2f} s, "
          f"{rates[label]:,.0f} accounts/s, peak memory {peak:.1f} MB")
    target(f"{label} memory under 20 MB", peak < 20, f"{peak:.1f} MB")
target("--seed at least 15,000,000 accounts/s", rates["--seed"] >= 15e6, f"{rates['--seed']:,.0f}/s")
target("clock at least 8,000,000 accounts/s", rates["clock"] >= 8e6, f"{rates['clock']:,.0f}/s")
target("--unique at least half the plain rate", rates["--unique --seed"] >= rates["--seed"] / 2,
       f"{rates['--unique --seed'] / rates['--seed']:.2f} of it")
seconds, _ = run([cli, "--letters", "4", "--hanzi", "0", "--digits", "0", "--count", "456976", "--unique", "-q",
                  "--output", f"{work}/full.txt"])
print(f"account-generator-cli --unique at the full capacity of --letters 4: 456,976 accounts in {seconds:.3f} s")
target("full 26^4 well under a second", seconds < 0.5, f"{seconds:.3f} s")

seconds, peak = run([today, str(10_000_000), "1", f"{work}/today.txt"])
before = 10_000_000 / seconds
print(f"the plain mode as it was: 10,000,000 accounts in {seconds:.2f} s, {before:,.0f} accounts/s, "
      f"peak memory {peak:.1f} MB; today's is {rates['--seed'] / before:.1f} times as fast")

faker_job = r'''
import sys, time
from faker import Faker
# The 1849 characters the window draws from, and three of them plus five digits per line.
hanzi = [bytes([lead, trail]).decode("gbk") for lead in range(0xB0, 0xDB) for trail in range(0xB0, 0xDB)]
fake = Faker("zh_CN")
fake.seed(1)
count = int(sys.argv[1])
start = time.perf_counter()
with open(sys.argv[2], "w", encoding="gbk", newline="") as out:
    for _ in range(count):
        out.write("".join(fake.random_elements(hanzi, length=3)) + fake.numerify("#####") + "\r\n")
print(time.perf_counter() - start)
'''
faker_count = 200_000
result = subprocess.run(["/usr/bin/python3", "-c", faker_job, str(faker_count), f"{work}/faker.txt"],
                        check=True, capture_output=True, text=True)
faker_rate = faker_count / float(result.stdout.strip())
print(f"Python Faker: {faker_count:,} accounts at {faker_rate:,.0f} accounts/s; "
      f"account-generator-cli --seed is {rates['--seed'] / faker_rate:,.0f} times as fast")
print(f"targets of the command-line tool: {'all met' if not missed else 'MISSED: ' + ', '.join(missed)}")
PY
