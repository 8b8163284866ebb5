#!/usr/bin/env bash
# Puts the Windows build together as users get it: a folder with both
# programs, Qt as DLLs (replaceable, as Qt's licence asks), Qt's Chinese
# translations, the C++ runtime, the licences and a README; then the zip of
# that folder and an installer made with NSIS.
#   package-windows.sh WINDOWS_BUILD QT_PREFIX OUT
# OUT gets account-generator-VERSION-win64/, its .zip and its -setup.exe.
# Every DLL that a program or plugin imports must be in the folder or be one
# of Windows' own; anything else fails here rather than on a user's machine.
set -euo pipefail
source_folder=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
qt=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)
version=$(sed -nE 's/^CMAKE_PROJECT_VERSION:STATIC=(.*)/\1/p' "$build/CMakeCache.txt")
name="account-generator-$version-win64"
stage="$out/$name"
rm -rf "$stage"
mkdir -p "$stage"

runtime() { x86_64-w64-mingw32-g++-posix -print-file-name="$1"; }
crlf() { sed 's/$/\r/' "$1" >"$2"; }
# UTF-8 with a byte-order mark, which Notepad before Windows 10 1903 and
# the installer's licence page need to read it as UTF-8 and not as GBK.
marked() {
    local target=${*: -1}
    printf '\xef\xbb\xbf' >"$target"
    sed 's/$/\r/' "${@:1:$#-1}" >>"$target"
}

# The programs and what they load.
cp "$build/account-generator.exe" "$build/account-generator-cli.exe" "$stage/"
mkdir -p "$stage/locale/zh_CN/LC_MESSAGES"
cp "$build/locale/zh_CN/LC_MESSAGES/account-generator-cli.mo" "$stage/locale/zh_CN/LC_MESSAGES/"
for library in Qt6Core Qt6Gui Qt6Widgets; do cp "$qt/bin/$library.dll" "$stage/"; done
for library in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do cp "$(runtime "$library")" "$stage/"; done
mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/translations"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
# Users get no debugging information: it would be half of the download.
find "$stage" \( -iname '*.exe' -o -iname '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-debug {} +
# Qt finds its plugins and translations beside the program.
printf '[Paths]\r\nPrefix=.\r\nPlugins=plugins\r\nTranslations=translations\r\n' >"$stage/qt.conf"

# What users read: the README and the licences, with Windows' line breaks.
marked "$source_folder/data/windows/README.txt" "$stage/README.txt"
mkdir -p "$stage/licenses"
# The licence in Chinese for reading, then the English text that binds.
marked "$source_folder/data/windows/LICENSE.zh_CN.txt" "$source_folder/LICENSE" "$stage/LICENSE.txt"
# Qt is used under the LGPL 3, which builds on the GPL 3.
crlf /usr/share/common-licenses/LGPL-3 "$stage/licenses/LGPL-3.txt"
crlf /usr/share/common-licenses/GPL-3 "$stage/licenses/GPL-3.txt"
crlf /usr/share/doc/qt6-base-dev/copyright "$stage/licenses/Qt-copyright.txt"
crlf /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$stage/licenses/GCC-runtime-copyright.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-copyright.txt"

# Every import is shipped or is Windows' own.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -nE 's/^\s*DLL Name: (.*)/\1/p'; }
windows_own() {
    case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
        comdlg32.dll | winmm.dll | ws2_32.dll | version.dll | imm32.dll | dwmapi.dll | uxtheme.dll | \
        shlwapi.dll | netapi32.dll | userenv.dll | mpr.dll | setupapi.dll | d3d9.dll | d3d11.dll | \
        dxgi.dll | dwrite.dll | d2d1.dll | bcrypt.dll | msvcrt.dll | authz.dll | wtsapi32.dll | \
        api-ms-win-*.dll | shcore.dll | ntdll.dll | comctl32.dll | opengl32.dll | crypt32.dll) return 0 ;;
    *) return 1 ;;
    esac
}
missing=0
while IFS= read -r -d '' binary; do
    for dll in $(imports "$binary"); do
        if ! windows_own "$dll" && [ ! -f "$stage/$dll" ]; then
            echo "$(basename "$binary") imports $dll, which is neither shipped nor Windows' own" >&2
            missing=1
        fi
    done
done < <(find "$stage" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
[ "$missing" = 0 ]

rm -f "$out/$name.zip"
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out/$name-setup.exe" \
    -DICON="$build/src/windows/account-generator.ico" \
    "$source_folder/data/windows/installer.nsi"
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
