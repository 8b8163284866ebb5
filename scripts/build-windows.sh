#!/usr/bin/env bash
# What `make windows` runs: the native build's parts that the Windows build
# takes (the code page table, the icon, the programs its tests compare with),
# Qt, libsodium and libxcrypt for Windows (built once per machine, kept in the cache),
# both programs cross-built with mingw-w64 and their tests, then the zip and
# the installer.
#   build-windows.sh NATIVE_BUILD OUT
# Settings: JOBS, CMAKE_FLAGS; ACCOUNTS_CACHE, where Qt is kept
# (/var/cache/account-generator for root, ~/.cache/account-generator else).
set -euo pipefail
cd "$(dirname "$0")/.."
native=$1
out=$2
jobs=${JOBS:-$(nproc)}
if [ "$(id -u)" = 0 ]; then
    cache=${ACCOUNTS_CACHE:-/var/cache/account-generator}
else
    cache=${ACCOUNTS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/account-generator}
fi

# shellcheck disable=SC2086
[ -f "$native/CMakeCache.txt" ] || cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_FLAGS:-}
cmake --build "$native" -j "$jobs" --target account-generator-cli icon_files text

qt=$(JOBS=$jobs scripts/build-qt-windows.sh "$cache")
sodium=$(JOBS=$jobs scripts/build-library-windows.sh "$cache" libsodium)
xcrypt=$(JOBS=$jobs scripts/build-library-windows.sh "$cache" libxcrypt)

# shellcheck disable=SC2086
cmake -S . -B "$out/build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr -DBUILD_TESTING=ON \
    -DACCOUNTS_CP936_TABLE="$(realpath "$native")/src/text/cp936_table.cpp" \
    -DACCOUNTS_NATIVE_BUILD="$(realpath "$native")" -DACCOUNTS_SODIUM_PREFIX="$sodium" -DACCOUNTS_XCRYPT_PREFIX="$xcrypt" ${CMAKE_FLAGS:-}
cmake --build "$out/build" -j "$jobs"
scripts/package-windows.sh "$out/build" "$qt" "$out"
