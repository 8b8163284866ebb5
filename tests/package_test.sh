#!/usr/bin/env bash
# Builds the Debian package from a scratch copy of the sources, as a packager
# would, and checks in one place everything a well-kept desktop package
# ships: lintian clean (no error, no warning), the desktop entry and the
# metainfo valid, the icon at every size, the manual pages, the completions,
# the licence and copyright file, stripped binaries with their debug symbols
# apart; then the installed tool runs and the installed window starts.
# Usage: package_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder=$1
source "$(dirname "$0")/x_server.sh"
passed=0
ok() { passed=$((passed + 1)); echo "ok - $*"; }

"$(dirname "$0")/../scripts/build-package.sh" "$source_folder" "$work" || fail "dpkg-buildpackage"
deb=$(ls "$work"/account-generator_*_amd64.deb)
debug=$(ls "$work"/account-generator-dbgsym_*.deb)
ok "dpkg-buildpackage -b built $(basename "$deb") and $(basename "$debug")"

lintian --fail-on error,warning --display-info "$deb" "$debug" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian: errors or warnings"
ok "lintian: no error and no warning"

root="$work/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.accountgenerator.AccountGenerator.desktop" ||
    fail "desktop entry"
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/org.accountgenerator.AccountGenerator.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "metainfo"; }
grep -E '^[EW]: ' "$work/appstream.log" && fail "metainfo: more than infos"
ok "desktop entry and metainfo valid (nothing above info)"

for size in 16 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/account-generator.png"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file "$png")"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/account-generator.svg" ] || fail "scalable icon"
ok "the icon at 16, 24, 32, 48, 64, 128 and 256 pixels and scalable"

for page in account-generator account-generator-cli; do
    for folder in man1 zh_CN/man1; do
        manual="$root/usr/share/man/$folder/$page.1.gz"
        [ -f "$manual" ] || fail "no manual page $folder/$page.1"
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$folder/$page.1: $warnings"
    done
done
ok "manual pages account-generator(1) and account-generator-cli(1), in English and Chinese, without warnings"

catalogue=usr/share/locale/zh_CN/LC_MESSAGES/account-generator-cli.mo
msgunfmt "$root/$catalogue" >"$work/catalogue.po" 2>&1 || fail "no catalogue at /$catalogue"
grep -q '用法：' "$work/catalogue.po" || fail "no Chinese in the catalogue at /$catalogue"
ok "the Chinese catalogue at /$catalogue"

for completion in usr/share/bash-completion/completions/account-generator-cli \
    usr/share/zsh/vendor-completions/_account-generator-cli \
    usr/share/fish/vendor_completions.d/account-generator-cli.fish; do
    [ -f "$root/$completion" ] || fail "missing $completion"
done
ok "bash, zsh and fish completions in their places"

doc="$root/usr/share/doc/account-generator"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "copyright is not machine-readable"
grep -q '^License: Expat' "$doc/copyright" || fail "copyright names no licence"
[ -f "$doc/changelog.gz" ] && [ -f "$doc/README.md.gz" ] || fail "changelog or README missing"
grep -q 'MIT License' "$source_folder/LICENSE" || fail "no LICENSE"
ok "licence, machine-readable copyright, changelog and README"

for binary in account-generator account-generator-cli; do
    file "$root/usr/bin/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done
debug_files=$(dpkg-deb -c "$debug")
grep -q '/usr/lib/debug/.build-id/' <<<"$debug_files" || fail "no debug symbols in $(basename "$debug")"
ok "stripped binaries, debug symbols in their own package"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 qt6-qpa-plugins fonts-wqy-microhei; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = devel ] || fail "Section is not devel"
grep -q '^Categories=Development;' "$root/usr/share/applications/org.accountgenerator.AccountGenerator.desktop" ||
    fail "the desktop entry's category does not match the section"
ok "dependencies, and one meaning for the section and the menu category"

"$root/usr/bin/account-generator-cli" --count 3 --seed 1 | LC_ALL=C grep -c $'\r$' | grep -qx 3 || fail "the installed cli"
"$root/usr/bin/account-generator-cli" --version | grep -q 'License: MIT' || fail "--version names no licence"
ok "the installed account-generator-cli writes accounts and names its licence"
# Installed where the system keeps catalogues, the tool finds its own.
if [ -w /usr/share/locale ] && [ ! -e "/$catalogue" ]; then
    mkdir -p "$work/locales" "$(dirname "/$catalogue")"
    localedef -i zh_CN -f UTF-8 "$work/locales/zh_CN.UTF-8" 2>/dev/null
    cp "$root/$catalogue" "/$catalogue"
    said=$(LOCPATH="$work/locales" LC_ALL=zh_CN.UTF-8 "$root/usr/bin/account-generator-cli" --count x 2>&1 || true)
    rm -f "/$catalogue"
    [[ $said == *数量无效* ]] || fail "the installed tool found no Chinese: $said"
    ok "the installed account-generator-cli speaks Chinese from the system's catalogue"
fi

start_x_server
"$root/usr/bin/account-generator" 2>"$work/stderr" &
app=$!
pids+=("$app")
shown() { [ -n "$(xdotool search --onlyvisible --class account-generator 2>/dev/null)" ] || ! running "$app"; }
await shown
running "$app" || fail "the installed program showed no window: $(cat "$work/stderr")"
xdotool key Escape
ended() { ! running "$app"; }
await ended || fail "Esc did not close the installed window"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
ok "the installed window opens and closes with status 0"
echo "$passed passed, 0 failed"
