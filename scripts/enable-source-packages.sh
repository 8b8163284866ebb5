#!/usr/bin/env bash
# Lets apt fetch source packages (apt-get source) from the archives the
# machine already uses: every "deb" entry gets its "deb-src" twin, in the
# one-line and the deb822 formats alike. Run as root; does nothing where
# sources are already there.
set -euo pipefail
changed=0
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    if grep -qE '^Types:.*\bdeb\b' "$file" && ! grep -qE '^Types:.*\bdeb-src\b' "$file"; then
        sed -i -E 's/^(Types:.*\bdeb\b.*)$/\1 deb-src/' "$file"
        changed=1
    fi
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    if grep -qE '^deb ' "$file" && ! grep -qE '^deb-src ' "$file"; then
        sed -n -E 's/^deb (.*)$/deb-src \1/p' "$file" >>"$file"
        changed=1
    fi
done
if [ "$changed" = 1 ]; then apt-get update -qq; fi
