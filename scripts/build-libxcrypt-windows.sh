#!/usr/bin/env bash
# Builds libxcrypt for 64-bit Windows with mingw-w64, once per machine and
# version, from Debian's own source of the libxcrypt it ships, into the cache
# beside Qt; later runs find it there and return at once.
#   build-libxcrypt-windows.sh CACHE   prints the installed library's folder
# A static library with the hashing methods the tool offers.
set -euo pipefail
cache=$1
source_folder=$(cd "$(dirname "$0")/.." && pwd)
full_version=$(dpkg-query -W -f='${Version}' libcrypt-dev)
version=$(echo "$full_version" | sed -E 's/^[0-9]+://; s/[-+].*//')
prefix="$cache/libxcrypt-$version-mingw"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$cache"
exec 3>&1 1>&2  # progress on standard error; the answer on standard output

sources="$cache/src"
mkdir -p "$sources"
tree=$(find "$sources" -maxdepth 1 -type d -name "libxcrypt-$version*" | head -n 1)
if [ -z "$tree" ]; then
    "$source_folder/scripts/fetch-source.sh" "$cache" "libxcrypt=$full_version" "$sources"
    tree=$(find "$sources" -maxdepth 1 -type d -name "libxcrypt-$version*" | head -n 1)
fi

# Debian's source has no configure script: it is made, as Debian's build
# makes it, in a copy of the tree.
build="$cache/libxcrypt-build"
rm -rf "$build"
cp -a "$tree" "$build"
echo "Building libxcrypt $version for Windows (once for this machine; log: $build/build.log)"
start=$SECONDS
(cd "$build" && autoreconf -fi >autoreconf.log 2>&1) || { tail -n 40 "$build/autoreconf.log"; exit 1; }
(cd "$build" && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared --enable-static \
    --enable-hashes=yescrypt,sha512crypt,bcrypt --enable-obsolete-api=no --disable-failure-tokens \
    --disable-werror --disable-dependency-tracking >configure.log 2>&1) || { tail -n 40 "$build/configure.log"; exit 1; }
make -C "$build" -j "${JOBS:-$(nproc)}" libcrypt.la >"$build/build.log" 2>&1 || { tail -n 60 "$build/build.log"; exit 1; }
make -C "$build" install-libLTLIBRARIES install-nodist_includeHEADERS >"$build/install.log" 2>&1 ||
    { tail -n 40 "$build/install.log"; exit 1; }
echo "libxcrypt $version for Windows built in $((SECONDS - start)) s"
touch "$prefix/.complete"
rm -rf "$build"
echo "$prefix" >&3
