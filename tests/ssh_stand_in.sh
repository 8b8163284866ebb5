#!/usr/bin/env bash
# Stands in for ssh to GNU parallel (on PATH as ssh, or --ssh): the
# host name and ssh's options are dropped, and the command runs here, as it
# would on the host. A host named in FAILING_HOSTS fails as a node that goes
# down mid-run does: the command's output stops after 5000 bytes and ssh
# ends with 255. (parallel's own question for the number of processors is
# answered either way.) The command gets sshd's default PATH, not the
# caller's: HOST_INSTALLED, when set, is the folder that stands for the
# host's /usr/bin, where the package put the tool.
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
export PATH="${HOST_INSTALLED:+$HOST_INSTALLED:}/usr/local/bin:/usr/bin:/bin"
if [[ " ${FAILING_HOSTS:-} " == *" $host "* && "$*" != *--number-of-* ]]; then
    bash -c "$*" | head -c 5000
    exit 255
fi
exec bash -c "$*"
