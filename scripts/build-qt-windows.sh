#!/usr/bin/env bash
# Builds Qt for 64-bit Windows with mingw-w64, once per machine and Qt
# version, from Debian's own source of the Qt it ships (qt6-base), into a
# cache outside the clone; later runs find it there and return at once.
#   build-qt-windows.sh CACHE   prints the installed Qt's folder
# Only what the window needs is built: Core, Gui, Widgets and the Windows
# platform plugin, as shared libraries (users may replace them, as Qt's
# licence asks); no ICU, D-Bus, SQL or network. OpenGL stays in, loaded only
# when used: the platform plugin does not build without it.
set -euo pipefail
cache=$1
source_folder=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[-+].*//')
prefix="$cache/qt-$version-mingw"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$cache"
exec 3>&1 1>&2  # progress on standard error; the answer on standard output

# Debian's source of the same version, from the archive the machine uses.
sources="$cache/src"
mkdir -p "$sources"
tree=$(find "$sources" -maxdepth 1 -type d -name "qt6-base-$version*" | head -n 1)
if [ -z "$tree" ]; then
    "$source_folder/scripts/fetch-source.sh" "$cache" "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" "$sources"
    tree=$(find "$sources" -maxdepth 1 -type d -name "qt6-base-$version*" | head -n 1)
fi

# A build that stopped midway goes on where it stopped, when it is of this
# source.
build="$cache/qt-build"
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$tree" "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
echo "Building Qt $version for Windows (once for this machine; log: $build/build.log)"
mkdir -p "$build"
# Wacom's tablet header is not in Debian's source: tablets are left to
# Windows' pointer messages.
cmake -S "$tree" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_folder/cmake/mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_TOOLS_BY_DEFAULT=OFF \
    -DFEATURE_icu=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=ON -DFEATURE_opengl_dynamic=ON -DFEATURE_vulkan=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_tabletevent=OFF -DFEATURE_windeployqt=OFF \
    >"$build/configure.log" 2>&1 || { tail -n 40 "$build/configure.log"; exit 1; }
start=$SECONDS
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" >"$build/build.log" 2>&1 ||
    { grep -B 2 -A 12 'FAILED' "$build/build.log" | head -n 60; exit 1; }
cmake --install "$build" >"$build/install.log" 2>&1 || { tail -n 40 "$build/install.log"; exit 1; }
echo "Qt $version for Windows built in $((SECONDS - start)) s"
touch "$prefix/.complete"
rm -rf "$build"
echo "$prefix" >&3
