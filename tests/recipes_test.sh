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
# The tool by its name, as the recipes call it.
mkdir "$work/bin"
ln -s "$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")" "$work/bin/account-generator-cli"
# ssh is the stand-in, found on PATH as parallel looks for it (a --ssh option
# in $PARALLEL would be split at any space in the checkout's path).
ln -s "$here/ssh_stand_in.sh" "$work/bin/ssh"
export PATH="$work/bin:$PATH"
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
for name in parallel slurm slurm-join; do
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
# ... and --resume-failed, with the host back, makes just those again.
resumed=$(recipe parallel | sed 's/--retries 3/--resume-failed/')
(cd "$work/torn" && bash -c "$resumed") >"$work/resumed.out" 2>"$work/resumed.err"
check "--resume-failed with jobs.log makes the failed parts again: the list is whole and verified" \
    bash -c "grep -qx 'parts that failed: 0' '$work/resumed.out' && cmp -s '$work/torn/list.txt' '$work/one.txt' &&
        grep -q 'checked, all as described' '$work/resumed.out'"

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
