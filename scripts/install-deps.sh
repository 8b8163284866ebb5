#!/usr/bin/env bash
# Installs, on Debian 12, what a purpose needs and only what is missing; uses
# sudo when not run as root.
#   install-deps.sh run     building and running the window and the tool
#   install-deps.sh test    the above, and what the tests need
#   install-deps.sh bench   what running needs, and what the benchmarks need
#   install-deps.sh package what running needs, and what building the package needs
#   install-deps.sh windows what running needs, and what the Windows build needs
set -euo pipefail

run=(
    cmake g++ make pkg-config gettext
    qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev libsodium-dev libcrypt-dev
    qt6-qpa-plugins qt6-translations-l10n fonts-wqy-microhei fontconfig
)
test=(
    libgtest-dev
    xvfb openbox xdotool x11-utils scrot
    clang libclang-rt-dev clang-format
    desktop-file-utils appstream lintian debhelper dpkg-dev file man-db
    zsh fish python3 parallel locales fuse2fs fuse3
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi libc-l10n python3-argon2
)
bench=(
    libbenchmark-dev python3-fake-factory time
    xvfb dbus-daemon dbus-bin at-spi2-core python3-pyatspi
    g++-mingw-w64-x86-64-posix wine wine64
)
package=(
    debhelper dpkg-dev
)
# The Windows build: mingw-w64, wine to run its tests, NSIS for its
# installer, GoogleTest's source, and what building Qt from Debian's source
# takes; an X server for its window.
windows=(
    g++-mingw-w64-x86-64-posix wine wine64 nsis googletest dpkg-dev ninja-build python3
    autoconf automake libtool
    xvfb xdotool locales
)

case "${1:-run}" in
run) packages=("${run[@]}") ;;
test) packages=("${run[@]}" "${test[@]}" "${windows[@]}") ;;
bench) packages=("${run[@]}" "${bench[@]}") ;;
package) packages=("${run[@]}" "${package[@]}") ;;
windows) packages=("${run[@]}" "${windows[@]}") ;;
*) echo "usage: install-deps.sh run|test|bench|package|windows" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
