#!/usr/bin/env bash
# Builds the Debian package from the sources as a clean clone holds them (plus
# files not yet committed), in a scratch copy: dpkg-buildpackage writes
# beside its source, and the developer's tree stays as it is.
# Usage: build-package.sh SOURCE_FOLDER OUTPUT_FOLDER   (the .deb files land there)
set -euo pipefail
source_folder=$(cd "$1" && pwd)
output=$(mkdir -p "$2" && cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/account-generator"
if git -C "$source_folder" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$source_folder" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 cp --parents -t "$scratch/account-generator")
else
    (cd "$source_folder" && tar --exclude='./build*' --exclude=./.git -cf - .) |
        (cd "$scratch/account-generator" && tar -xf -)
fi
if ! (cd "$scratch/account-generator" &&
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -us -uc >"$output/build.log" 2>&1); then
    tail -40 "$output/build.log" >&2
    echo "build-package.sh: dpkg-buildpackage failed; the whole log is $output/build.log" >&2
    exit 1
fi
mv "$scratch"/*.deb "$output/"
