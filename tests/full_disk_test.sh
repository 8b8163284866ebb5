#!/usr/bin/env bash
# A full disk on a file system unlike tmpfs: an ext2 image mounted through
# FUSE (fuse2fs), which makes no unnamed files and, while the last release of
# a file is on its way, hides a removed file instead of removing it. Run after
# run, each write that fills the disk fails with status 1, the old file is
# kept, and nothing is left beside it; a removal that is refused outright is
# named in the message. Usage: full_disk_test.sh CLI REFUSE_HIDDEN_REMOVAL
# (a library that, preloaded, refuses to remove hidden files).
set -uo pipefail
cli=$1
refuse_removal=$2
export LANGUAGE=en LC_ALL=C.UTF-8
work=$(mktemp -d)
mounted=""
cleanup() {
    [ -n "$mounted" ] && fusermount3 -u "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/await.sh"

# The image, mounted; skipped where this machine cannot mount FUSE.
truncate -s 2M "$work/image"
mke2fs -q -t ext2 -F "$work/image"
mkdir "$work/disk"
if ! fuse2fs "$work/image" "$work/disk" -o fakeroot 2>"$work/mount.err"; then
    echo "skipped: cannot mount a FUSE file system here ($(head -n 1 "$work/mount.err"))"
    exit 0
fi
mounted="$work/disk"
printf 'precious\r\n' >"$work/disk/list.txt"
# Only the user's file, and the file system's own folder. (FUSE hides a
# file removed before its release has been handled, as .fuse_hiddenN, and
# removes it once the release arrives: a moment after the tool has ended.)
as_before() { [ "$(ls -A "$work/disk" | tr '\n' ' ')" = "list.txt lost+found " ]; }
no_new_file() { ! grep -q '^\.list\.txt\.' <<<"$(ls -A "$work/disk")"; }

# More than the disk holds, again and again: each try leaves nothing.
tries=40 refused=0 kept=0 clean=0
for try in $(seq "$tries"); do
    "$cli" -s "$try" -n 300000 -o "$work/disk/list.txt" 2>"$work/err"
    status=$?
    [ "$status" = 1 ] && grep -q "No space left on device" "$work/err" && refused=$((refused + 1))
    [ "$(cat "$work/disk/list.txt")" = $'precious\r' ] && kept=$((kept + 1))
    no_new_file && await as_before && clean=$((clean + 1))
done
check "a full disk, $tries runs: each fails with status 1 and says why" test "$refused" = "$tries"
check "a full disk, $tries runs: the old file kept every time" test "$kept" = "$tries"
check "a full disk, $tries runs: nothing left beside it" test "$clean" = "$tries"
# ... and the disk is still good for a list that fits.
"$cli" -s 1 -n 1000 -o "$work/disk/list.txt" 2>"$work/err"
check "then a list that fits is written" test "$?" = 0 -a "$(wc -l <"$work/disk/list.txt")" = 1000

# A file system that will not remove the half-written file: the message
# names it, so that the user can, and the status is a failure.
printf 'precious\r\n' >"$work/disk/list.txt"
# (LD_PRELOAD splits its list at spaces, which a checkout's path may hold.)
cp "$refuse_removal" "$work/refuse_hidden_removal.so"
LD_PRELOAD="$work/refuse_hidden_removal.so" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
    "$cli" -s 1 -n 300000 -o "$work/disk/list.txt" 2>"$work/err"
status=$?
left=$(ls -A "$work/disk" | grep -v -x -e list.txt -e lost+found)
check "a removal refused: status 1, and the message names the file left behind" \
    bash -c "test $status = 1 && test -n '$left' && grep -qF \"the unfinished file '$work/disk/$left' could not be removed\" '$work/err'"
check "a removal refused: the old file kept" test "$(cat "$work/disk/list.txt")" = $'precious\r'
[ -n "$left" ] && rm -f "$work/disk/$left"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
