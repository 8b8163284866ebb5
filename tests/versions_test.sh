#!/usr/bin/env bash
# The version is CMake's project version everywhere it is written: the tool's
# --version, the manual pages, the metainfo, the README and Debian's
# changelog (the upstream part of its version, as Debian writes it).
# Usage: versions_test.sh VERSION SOURCE_FOLDER CLI
set -uo pipefail
version=$1
source_folder=$2
cli=$3
source "$(dirname "$0")/checks.sh"
check "--version says $version" grep -qx "account-generator-cli $version" <("$cli" --version | head -n 1)
for page in account-generator.1 account-generator-cli.1; do
    check "$page says $version" grep -q "^\.TH .* \"account-generator $version\"" "$source_folder/data/man/$page"
done
check "the metainfo's newest release is $version" \
    bash -c "grep -o '<release version=\"[^\"]*\"' '$source_folder/data/org.accountgenerator.AccountGenerator.metainfo.xml' | head -n 1 | grep -q '\"$version\"'"
check "the README's package name says $version" grep -q "account-generator_${version}_amd64.deb" "$source_folder/README.md"
check "debian/changelog's newest entry is $version" \
    bash -c "head -n 1 '$source_folder/debian/changelog' | grep -qE '^account-generator \($version(-[0-9.]+)?\)'"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
