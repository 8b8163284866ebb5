#!/usr/bin/env bash
# The README's recipes for lists across machines, run as written (only the
# count made smaller): GNU parallel over "ssh" to two hosts (a stand-in that
# runs the command here, and can fail a host mid-run), the parts joined as
# the README joins them, compared with one run and checked with --verify; a
# part cut short or torn is caught by --verify with the account's number. The
# Slurm job script runs once a task, with the task's variables set as Slurm
# sets them. Usage: recipes_test.sh CLI SOURCE_FOLDER
set -uo pipefail
cli=$1
source_folder=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
# The tool by its name, as the recipes call it: on the hosts in the folder
# that stands for /usr/bin (sshd's PATH has it), and here on the user's PATH.
mkdir "$work/bin" "$work/host-bin"
ln -s "$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")" "$work/host-bin/account-generator-cli"
ln -s "$work/host-bin/account-generator-cli" "$work/bin/account-generator-cli"
# ssh is the stand-in, found on PATH as parallel looks for it (a --ssh option
# in $PARALLEL would be split at any space in the checkout's path).
ln -s "$here/ssh_stand_in.sh" "$work/bin/ssh"
export PATH="$work/bin:$PATH"
export HOST_INSTALLED="$work/host-bin"
unset PARALLEL
count=200000
# recipe NAME: the README's code block after <!-- recipe: NAME -->, with the
# count made smaller.
recipe() {
    awk -v name="<!-- recipe: $1 -->" '
        $0 == name {found = 1; next}
        found && /^```sh$/ {inside = 1; next}
        inside && /^```$/ {exit}
        inside {print}' "$source_folder/README.md" | sed "s/1000000000/$count/g"
}
for name in parallel parallel-resume slurm slurm-check slurm-join; do
    [ -n "$(recipe "$name")" ] || { echo "not ok - the README has no recipe '$name'"; exit 1; }
done
account-generator-cli -u -s 7 -n "$count" >"$work/one.txt"

# run_in FOLDER SCRIPT [ENV...]: the script with bash in a fresh folder.
run_in() {
    local folder=$1 script=$2
    shift 2
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && env "$@" bash -c "$script") >"$folder.out" 2>"$folder.err"
}

# --- GNU parallel over ssh to two hosts.
run_in "$work/all-well" "$(recipe parallel)"
check "parallel -S: no part failed, the join is the one run, and --verify says so" \
    bash -c "grep -qx 'parts that failed: 0' '$work/all-well.out' && cmp -s '$work/all-well/list.txt' '$work/one.txt' &&
        grep -qx 'list.txt: $count accounts checked, all as described' '$work/all-well.out'"

run_in "$work/host-down" "$(recipe parallel)" FAILING_HOSTS=host2
check "a host that fails mid-run: --retries makes its parts again on the other, and the list is whole" \
    bash -c "grep -qx 'parts that failed: 0' '$work/host-down.out' && cmp -s '$work/host-down/list.txt' '$work/one.txt'"

# Without retries: parts torn, parallel's status counts them, and --verify
# names the first account that is wrong.
run_in "$work/torn" "$(recipe parallel | sed 's/--retries 3 //')" FAILING_HOSTS=host2
check "torn parts: parallel counts them, --verify fails and names the account" \
    bash -c "grep -q 'parts that failed: [1-9]' '$work/torn.out' && ! grep -q 'checked, all as described' '$work/torn.out' &&
        grep -qE \"'list.txt' (differs from the list at account|ends inside account|is short by)\" '$work/torn.err'"
# ... and the resume command, with a host failing during it too: its
# retries make the torn parts whole on the other host.
(cd "$work/torn" && FAILING_HOSTS=host2 bash -c "$(recipe parallel-resume)" &&
    bash -c "$(recipe parallel | sed -n '/^cat /,$p')") >"$work/resumed.out" 2>"$work/resumed.err"
check "the resume command makes the failed parts again, a host failing during it: whole and verified" \
    bash -c "grep -qx 'parts that failed: 0' '$work/resumed.out' && cmp -s '$work/torn/list.txt' '$work/one.txt' &&
        grep -q 'checked, all as described' '$work/resumed.out'"

# The tool installed only on the user's own PATH, not where sshd looks:
# every part fails, and says why in its .err file.
run_in "$work/not-on-path" "$(recipe parallel)" HOST_INSTALLED=
check "the tool off sshd's PATH: every part fails with 'command not found' in part-N.txt.err" \
    bash -c "grep -qx 'parts that failed: 16' '$work/not-on-path.out' &&
        grep -q 'command not found' '$work/not-on-path/part-7.txt.err'"

# A part cut short, and one torn mid-account, each by its account number.
cut_list() {  # bytes to keep of the one run, then more bytes
    head -c "$1" "$work/one.txt" >"$work/cut.txt"
    printf '%s' "${2:-}" >>"$work/cut.txt"
    account-generator-cli -u -s 7 -n "$count" --verify "$work/cut.txt" 2>&1
}
export -f cut_list
export work count
check "a list cut at a line end: short, by how many accounts" \
    bash -c "[[ \"\$(cut_list 1300)\" == *'is short by 199900 accounts'* ]]"
check "a list torn mid-account and going on: the account's number" \
    bash -c "[[ \"\$(cut_list 1305 \$'abc\\r\\n')\" == *'differs from the list at account 101 (line 101 of the file)'* ]]"
check "a list that ends inside an account: which" \
    bash -c "[[ \"\$(cut_list 1305)\" == *'ends inside account 101'* ]]"

# --results into a folder, joined in numeric order as the README says.
(cd "$work" && parallel -S host1,host2 --results parts/ account-generator-cli -u -s 7 -n "$count" --shard {}/16 \
    ::: $(seq 16) && for i in $(seq 16); do cat parts/1/$i/stdout; done >folder-list.txt)
check "--results parts/: the parts joined in numeric order are the list" cmp -s "$work/folder-list.txt" "$work/one.txt"
# One part checked alone, with its own --shard.
check "one part checked alone with its --shard" \
    bash -c "account-generator-cli -u -s 7 -n $count --shard 10/16 --verify '$work/all-well/part-10.txt' >/dev/null"

# --- The Slurm job script, a task at a time as Slurm runs them.
slurm_tasks() {  # FOLDER SCRIPT FIRST LAST: every task, then the join
    local folder=$1 script=$2 first=$3 last=$4
    rm -rf "$folder"
    mkdir -p "$folder"
    printf '%s\n' "$script" >"$folder/job.sh"
    for task in $(seq "$first" "$last"); do
        (cd "$folder" && SLURM_ARRAY_JOB_ID=1 SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_MIN=$first \
            SLURM_ARRAY_TASK_MAX=$last SLURM_ARRAY_TASK_COUNT=$((last - first + 1)) sh job.sh) || return 1
    done
}
slurm_tasks "$work/slurm" "$(recipe slurm)" 1 16
(cd "$work/slurm" && bash -c "$(recipe slurm-join)") >"$work/slurm.out" 2>&1
check "Slurm: sixteen tasks, joined and verified, are the list" \
    bash -c "cmp -s '$work/slurm/list.txt' '$work/one.txt' && grep -q 'checked, all as described' '$work/slurm.out'"
# One task run again, as "sbatch --array=5 job.sh" runs it: part 5 of 16
# again, not the whole list.
printf 'lost\r\n' >"$work/slurm/list-s7/part-5.txt"
(cd "$work/slurm" && SLURM_ARRAY_JOB_ID=2 SLURM_ARRAY_TASK_ID=5 SLURM_ARRAY_TASK_MIN=5 SLURM_ARRAY_TASK_MAX=5 \
    SLURM_ARRAY_TASK_COUNT=1 sh job.sh && bash -c "$(recipe slurm-join)") >"$work/slurm-again.out" 2>&1
check "Slurm: one task run again alone makes its part again" \
    bash -c "cmp -s '$work/slurm/list.txt' '$work/one.txt' && grep -q 'checked, all as described' '$work/slurm-again.out'"
# The check that needs nothing from Slurm: silent for a whole list; a task
# cancelled while it waited (no file) and a task cut short, each named.
check_parts() { (cd "$work/slurm" && bash -c "$(recipe slurm-check)") 2>/dev/null; }
said=$(check_parts)
check "Slurm: the parts check says nothing when every part is good" test -z "$said"
rm "$work/slurm/list-s7/part-3.txt"
head -c 1000 "$work/slurm/list-s7/part-5.txt" >"$work/cut.txt" && mv "$work/cut.txt" "$work/slurm/list-s7/part-5.txt"
said=$(check_parts)
check "Slurm: the parts check names a missing part and a cut one, and only those" \
    test "$said" = "$(printf '%s\n' 'part 3 is missing or wrong: sbatch --array=3 job.sh' \
        'part 5 is missing or wrong: sbatch --array=5 job.sh')"

# The zero-based array, changed as the README says.
zero_based=$(recipe slurm | sed 's/--array=1-16/--array=0-15/;
    s/"\$SLURM_ARRAY_TASK_ID\/\$parts"/"$((SLURM_ARRAY_TASK_ID + 1))\/$parts"/;
    s/part-\$SLURM_ARRAY_TASK_ID.txt/part-$((SLURM_ARRAY_TASK_ID + 1)).txt/')
slurm_tasks "$work/slurm0" "$zero_based" 0 15
(cd "$work/slurm0" && bash -c "$(recipe slurm-join)") >"$work/slurm0.out" 2>&1
check "Slurm, zero-based: the same list" cmp -s "$work/slurm0/list.txt" "$work/one.txt"

echo "$passed passed, $failed failed"
if [ "$failed" != 0 ]; then
    # What the recipes said, for the failures above.
    for said in "$work"/*.err; do
        [ -s "$said" ] && { echo "# $(basename "$said"):"; tail -n 20 "$said" | sed 's/^/#   /'; }
    done
fi
[ "$failed" = 0 ]
