#!/usr/bin/env bash
# Builds a library the tool links for 64-bit Windows with mingw-w64, once per
# machine and version, from Debian's own source of the version it ships, into
# the cache beside Qt; later runs find it there and return at once.
#   build-library-windows.sh CACHE LIBRARY   prints the installed library's folder
# LIBRARY: libsodium (ChaCha20, BLAKE2b, argon2id) or libxcrypt (yescrypt,
# sha512crypt, bcrypt). Static libraries: the tool stays one file that runs
# anywhere.
set -euo pipefail
cache=$1
library=$2
source_folder=$(cd "$(dirname "$0")/.." && pwd)
case $library in
libsodium)
    installed=libsodium-dev
    configure=()
    targets=(all)
    install=(install)
    ;;
libxcrypt)
    installed=libcrypt-dev
    # Only the methods the tool offers; its code is not ours to hold to -Werror.
    configure=("--enable-hashes=yescrypt,sha512crypt,bcrypt" --enable-obsolete-api=no --disable-failure-tokens
               --disable-werror)
    targets=(libcrypt.la)
    install=(install-libLTLIBRARIES install-nodist_includeHEADERS)
    ;;
*)
    echo "build-library-windows.sh: no recipe for '$library'" >&2
    exit 2
    ;;
esac
full_version=$(dpkg-query -W -f='${Version}' "$installed")
version=$(echo "$full_version" | sed -E 's/^[0-9]+://; s/[-+].*//')
prefix="$cache/$library-$version-mingw"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$cache"
exec 3>&1 1>&2  # progress on standard error; the answer on standard output

sources="$cache/src"
mkdir -p "$sources"
tree=$(find "$sources" -maxdepth 1 -type d -name "$library-$version*" | head -n 1)
if [ -z "$tree" ]; then
    "$source_folder/scripts/fetch-source.sh" "$cache" "$library=$full_version" "$sources"
    tree=$(find "$sources" -maxdepth 1 -type d -name "$library-$version*" | head -n 1)
fi

# Debian's sources have no configure script: it is made, as Debian's build
# makes it, in a copy of the tree.
build="$cache/$library-build"
rm -rf "$build"
cp -a "$tree" "$build"
echo "Building $library $version for Windows (once for this machine; log: $build/build.log)"
start=$SECONDS
(cd "$build" && autoreconf -fi >autoreconf.log 2>&1) || { tail -n 40 "$build/autoreconf.log"; exit 1; }
(cd "$build" && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared --enable-static \
    "${configure[@]}" --disable-dependency-tracking >configure.log 2>&1) || { tail -n 40 "$build/configure.log"; exit 1; }
make -C "$build" -j "${JOBS:-$(nproc)}" "${targets[@]}" >"$build/build.log" 2>&1 || { tail -n 60 "$build/build.log"; exit 1; }
make -C "$build" "${install[@]}" >"$build/install.log" 2>&1 || { tail -n 40 "$build/install.log"; exit 1; }
echo "$library $version for Windows built in $((SECONDS - start)) s"
touch "$prefix/.complete"
rm -rf "$build"
echo "$prefix" >&3
