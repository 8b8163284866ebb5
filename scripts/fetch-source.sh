#!/usr/bin/env bash
# Fetches Debian's source of a package into a folder, through an apt
# configuration of our own kept in the cache: its source list holds a
# "deb-src" twin of every "deb" entry the machine uses, and its package
# lists live beside it. The machine's /etc/apt and /var/lib/apt are only
# read, never written, and no root is needed.
#   fetch-source.sh CACHE PACKAGE=VERSION DEST
set -euo pipefail
cache=$1 package=$2 dest=$3
apt_dir="$cache/apt"
rm -rf "$apt_dir/sources.list.d"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    grep -qE '^Types:.*\bdeb\b' "$file" || continue
    sed -E 's/^Types:.*$/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n -E 's/^deb (.*)$/deb-src \1/p' "$file" >>"$apt_dir/sources.list"
done
options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
)
apt-get "${options[@]}" update -qq
mkdir -p "$dest"
(cd "$dest" && apt-get "${options[@]}" source "$package")
