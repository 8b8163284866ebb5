#!/usr/bin/env bash
# account-generator-cli against its targets, to a file, in one run: with
# --seed (at least 15,000,000 accounts a second) and with the clock (at least
# 8,000,000), --unique (at least half the plain rate; the full 26^4 of
# --letters 4 in well under a second), under 20 MB of memory each; on two
# threads against one, to tmpfs (-j 2 at least 1.6 times -j 1, and at least
# the plainest C writer of the same lines, built here, beside what two such
# writers at once show the processors to give); --offset 4 * 10^18
# writing within 0.1 s; --verify about as fast as writing, in under 16 MB;
# the default format spelt as a pattern at least 0.9 times the counts' rate;
# lines with passwords at least half the rate without on -j 2, yescrypt
# hashes on -j 2 at least 1.8 times -j 1 and at least 0.95 times libxcrypt's
# own rate; beside the plain mode as it was before
# (bench/cli_first_version.cpp) and Python Faker.
# Usage: bench/cli.sh BUILD_FOLDER
set -euo pipefail
build=${1:-build}
cli="$build/src/cli/account-generator-cli"
first_version="$build/bench/cli_first_version"
for program in "$cli" "$first_version"; do
    [ -x "$program" ] || { echo "bench/cli.sh: $program is missing: build it first" >&2; exit 1; }
done
work=$(mktemp -d)
fast=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work" "$fast"' EXIT
cc -O2 -o "$work/plainest_writer" "$(dirname "$0")/plainest_writer.c"
/usr/bin/python3 - "$cli" "$first_version" "$work" "$fast" <<'PY'
import os, subprocess, sys, time
cli, first_version, work, fast = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
missed = []

def run(command, output=None):
    """Seconds and peak memory (MB) of one run of a command, as /usr/bin/time
    sees them (the fork of this script is not counted). The file it writes is
    removed first: freeing the pages of an earlier run's file is no part of
    making a list."""
    if output and os.path.exists(output):
        os.remove(output)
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
    seconds, peak = run([cli, "--count", str(count), "-q", "--output", f"{work}/cli.txt", *extra], f"{work}/cli.txt")
    rates[label] = count / seconds
    print(f"account-generator-cli {label}: {count:,} accounts in {seconds:.2f} s, "
          f"{rates[label]:,.0f} accounts/s, peak memory {peak:.1f} MB")
    target(f"{label} memory under 20 MB", peak < 20, f"{peak:.1f} MB")
target("--seed at least 15,000,000 accounts/s", rates["--seed"] >= 15e6, f"{rates['--seed']:,.0f}/s")
target("clock at least 8,000,000 accounts/s", rates["clock"] >= 8e6, f"{rates['clock']:,.0f}/s")
target("--unique at least half the plain rate", rates["--unique --seed"] >= rates["--seed"] / 2,
       f"{rates['--unique --seed'] / rates['--seed']:.2f} of it")

# The default format spelt as a pattern against the counts, round by round.
spelt = "[a-z]{0}\\h{3}\\d{5}"
for label, extra in [("--seed", ["--seed", "1"]), ("--unique --seed", ["--unique", "--seed", "1"])]:
    counts_run, pattern_run, most = [], [], 0.0
    for _ in range(5):
        seconds, peak = run([cli, "--count", str(count), "-q", "-j", "1", "--output", f"{work}/cli.txt", *extra],
                            f"{work}/cli.txt")
        counts_run.append(seconds)
        seconds, peak = run([cli, "--count", str(count), "-q", "-j", "1", "-p", spelt, "--output",
                             f"{work}/cli.txt", *extra], f"{work}/cli.txt")
        pattern_run.append(seconds)
        most = max(most, peak)
    ratio = min(counts_run) / min(pattern_run)
    print(f"account-generator-cli {label} -p '{spelt}': {count / min(pattern_run):,.0f} accounts/s, "
          f"the counts {count / min(counts_run):,.0f}; peak memory {most:.1f} MB")
    target(f"{label} the pattern of the default format at least 0.9 times the counts' rate", ratio >= 0.9,
           f"{ratio:.2f} times")
seconds, _ = run([cli, "--letters", "4", "--hanzi", "0", "--digits", "0", "--count", "456976", "--unique", "-q",
                  "--output", f"{work}/full.txt"])
print(f"account-generator-cli --unique at the full capacity of --letters 4: 456,976 accounts in {seconds:.3f} s")
target("full 26^4 well under a second", seconds < 0.5, f"{seconds:.3f} s")

# Threads, to tmpfs, so that the disk does not set the pace. A machine shared
# with others changes speed from one second to the next, so every figure here
# is the best of five rounds, and each round runs every command once in turn:
# what is compared has met the same spells of the machine.
def best(command, output, tries=5):
    return min(run(command, output) for _ in range(tries))

# What two processors give here: two C writers at once, each on half the
# count. A virtual machine whose processors share a core, or a host busy
# with others, gives less than two, and -j 2 can then gain no more.
def two_at_once():
    for part in "ab":
        if os.path.exists(f"{fast}/{part}.txt"):
            os.remove(f"{fast}/{part}.txt")
    start = time.perf_counter()
    writers = [subprocess.Popen([f"{work}/plainest_writer", str(count // 2), f"{fast}/{part}.txt"]) for part in "ab"]
    if any(writer.wait() != 0 for writer in writers):
        raise SystemExit("bench/cli.sh: the plainest C writer failed")
    return time.perf_counter() - start, 0.0

modes = [("--seed", ["--seed", "1"]), ("--unique --seed", ["--unique", "--seed", "1"])]
commands = {"C": lambda: run([f"{work}/plainest_writer", str(count), f"{fast}/c.txt"], f"{fast}/c.txt"),
            "pair": two_at_once}
for label, extra in modes:
    for jobs in (1, 2):
        commands[label, jobs] = (lambda jobs=jobs, extra=extra: run(
            [cli, "--count", str(count), "-q", "-j", str(jobs), "--output", f"{fast}/cli.txt", *extra],
            f"{fast}/cli.txt"))
figures = {}
for _ in range(5):
    for key, command in commands.items():
        seconds, peak = command()
        best_seconds, most = figures.get(key, (seconds, peak))
        figures[key] = (min(seconds, best_seconds), max(peak, most))

print(f"on {os.cpu_count()} processors, {count:,} accounts to tmpfs, the best of five rounds:")
plainest = figures["C"][0]
print(f"  the plainest C writer: {plainest:.2f} s, {count / plainest:,.0f} accounts/s")
pair = figures["pair"][0]
print(f"  two C writers at once, half the count each: {pair:.2f} s; the processors gave {plainest / pair:.2f} times "
      "the rate of one (for information: the -j 2 targets take about 2)")
for label, _ in modes:
    times = {}
    for jobs in (1, 2):
        times[jobs], peak = figures[label, jobs]
        print(f"  account-generator-cli {label} -j {jobs}: {times[jobs]:.2f} s, {count / times[jobs]:,.0f} accounts/s, "
              f"peak memory {peak:.1f} MB")
    target(f"{label} -j 2 at least 1.6 times -j 1", times[1] / times[2] >= 1.6, f"{times[1] / times[2]:.2f} times")
    target(f"{label} -j 2 at least the plainest C writer", plainest / times[2] >= 1.0,
           f"{plainest / times[2]:.2f} times")

# --verify against writing: the same list, made the same way, read back from
# tmpfs instead of written to it.
for label, extra in modes:
    list_file = f"{fast}/verified.txt"
    run([cli, "--count", str(count), "-q", "-j", "2", "--output", list_file, *extra], list_file)
    verify = [cli, "--count", str(count), "-q", "-j", "2", "--verify", list_file, *extra]
    seconds, peak = min(run(verify) for _ in range(5))
    written = figures[label, 2][0]
    print(f"  account-generator-cli {label} -j 2 --verify: {seconds:.2f} s, peak memory {peak:.1f} MB")
    target(f"{label} --verify about the speed of writing (at most 1.3 times)", seconds <= 1.3 * written,
           f"{seconds / written:.2f} times")
    target(f"{label} --verify memory well under 16 MB", peak < 16, f"{peak:.1f} MB")
    os.remove(list_file)
for name in ("cli", "c", "a", "b"):
    os.remove(f"{fast}/{name}.txt")

# Entering a list far in: the run of one account is the time to its first byte.
for label, extra in [("--unique, 14 letters", ["--unique", "--letters", "14", "--hanzi", "0", "--digits", "0"]),
                     ("plain", [])]:
    seconds, _ = best([cli, "--seed", "1", "--count", "1", "--offset", "4000000000000000000", "-q",
                       "--output", f"{fast}/far.txt", *extra], f"{fast}/far.txt")
    target(f"--offset 4 * 10^18 ({label}) writing within 0.1 s", seconds < 0.1, f"{seconds * 1000:.1f} ms")

seconds, peak = run([first_version, str(10_000_000), "1", f"{work}/first.txt"])
before = 10_000_000 / seconds
print(f"the plain mode as it was: 10,000,000 accounts in {seconds:.2f} s, {before:,.0f} accounts/s, "
      f"peak memory {peak:.1f} MB; today's is {rates['--seed'] / before:.1f} times as fast")

# Passwords beside the accounts (the default rules), on two threads, against
# the same lines without; and yescrypt hashes on one thread and on two,
# beside libxcrypt's own rate for the same method and cost.
password_count = 10_000_000
plain_seconds, _ = best([cli, "--seed", "1", "--count", str(password_count), "-j", "2", "-q",
                         "--output", f"{fast}/plain.txt"], f"{fast}/plain.txt", tries=3)
password_seconds, password_peak = best([cli, "--seed", "1", "--count", str(password_count), "-j", "2", "-q",
                                        "--password", "--output", f"{fast}/passwords.txt"], f"{fast}/passwords.txt",
                                       tries=3)
print(f"lines with passwords, -j 2: {password_count / password_seconds:,.0f}/s against "
      f"{password_count / plain_seconds:,.0f}/s without, peak memory {password_peak:.1f} MB")
target("lines with passwords at least 0.5 times the rate without (-j 2)", plain_seconds / password_seconds >= 0.5,
       f"{plain_seconds / password_seconds:.2f} times")
target("memory with passwords under 20 MB", password_peak < 20, f"{password_peak:.1f} MB")
for name in ("plain", "passwords"):
    os.remove(f"{fast}/{name}.txt")
hashes = 300
hash_rates = {}
for jobs in ("1", "2"):
    seconds, _ = run([cli, "--seed", "1", "--count", str(hashes), "-j", jobs, "-q", "--password", "--hash", "yescrypt",
                      "--output", f"{fast}/hashes.txt"], f"{fast}/hashes.txt")
    hash_rates[jobs] = hashes / seconds
own_job = r'''
import ctypes, sys, time
lib = ctypes.CDLL("libcrypt.so.1")
lib.crypt_gensalt.restype = ctypes.c_char_p
lib.crypt.restype = ctypes.c_char_p
setting = lib.crypt_gensalt(b"$y$", 0, None, 0)
count = int(sys.argv[1])
start = time.perf_counter()
for _ in range(count):
    lib.crypt(b"PJFXLFyr6hhmFRqy", setting)
print(count / (time.perf_counter() - start))
'''
own = float(subprocess.run(["/usr/bin/python3", "-c", own_job, "100"], check=True, capture_output=True,
                           text=True).stdout)
print(f"--hash yescrypt: {hash_rates['1']:.1f}/s on one thread, {hash_rates['2']:.1f}/s on two; "
      f"libxcrypt alone {own:.1f}/s")
target("--hash yescrypt -j 2 at least 1.8 times -j 1", hash_rates["2"] >= 1.8 * hash_rates["1"],
       f"{hash_rates['2'] / hash_rates['1']:.2f} times")
target("--hash yescrypt at least 0.95 times libxcrypt's own rate", hash_rates["1"] >= 0.95 * own,
       f"{hash_rates['1'] / own:.2f} times")
os.remove(f"{fast}/hashes.txt")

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
# Faker is in no Debian package: compared where it is installed, said where not.
if subprocess.run(["/usr/bin/python3", "-c", "import faker"], capture_output=True).returncode != 0:
    print("Python Faker: not installed here (pip install faker), so not compared")
else:
    result = subprocess.run(["/usr/bin/python3", "-c", faker_job, str(faker_count), f"{work}/faker.txt"],
                            check=True, capture_output=True, text=True)
    faker_rate = faker_count / float(result.stdout.strip())
    print(f"Python Faker: {faker_count:,} accounts at {faker_rate:,.0f} accounts/s; "
          f"account-generator-cli --seed is {rates['--seed'] / faker_rate:,.0f} times as fast")
print(f"targets of the command-line tool: {'all met' if not missed else 'MISSED: ' + ', '.join(missed)}")
PY
