#!/usr/bin/env bash
# Runs a command as root: directly when root already, through sudo otherwise.
set -euo pipefail
if [ "$(id -u)" = 0 ]; then exec "$@"; fi
exec sudo "$@"
