#!/usr/bin/env bash
# Stands in for ssh to GNU parallel (on PATH as ssh, or --ssh): the
# host name and ssh's options are dropped, and the command runs here, as it
# would on the host. A host named in FAILING_HOSTS fails as a node that goes
# down mid-run does: the command's output stops after 5000 bytes and ssh
# ends with 255. (parallel's own question for the number of processors is
# answered either way.)
while [ $# -gt 0 ]; do
    case $1 in
    -l | -p | -o | -i | -F) shift 2 ;;
    -*) shift ;;
    *)
        host=$1
        shift
        break
        ;;
    esac
done
[ "${1:-}" = -- ] && shift
# sshd gives the command the account's login shell in SHELL, which parallel's
# worker on the host runs the job with.
SHELL=$(getent passwd "$(id -u)" | cut -d: -f7)
export SHELL=${SHELL:-/bin/sh}
if [[ " ${FAILING_HOSTS:-} " == *" $host "* && "$*" != *--number-of-* ]]; then
    bash -c "$*" | head -c 5000
    exit 255
fi
exec bash -c "$*"
