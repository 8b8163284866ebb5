# Wine keeps one desktop per prefix, on the display of whichever wine program
# started first: once a program has run there without a display (a test of
# the tool, an installer), the prefix shows no window again until its server
# ends. A script that shows windows makes a prefix of its own, on its own X
# server. Source after x_server.sh; call own_wine_prefix after start_x_server.
own_wine_prefix() {
    export WINEPREFIX="$work/wine-prefix"
    before_cleanup+=("wineserver -k 2>/dev/null; wineserver -w 2>/dev/null")
    wineboot --init >"$work/wineboot.log" 2>&1 || fail "no wine prefix: $(tail -n 5 "$work/wineboot.log")"
}
