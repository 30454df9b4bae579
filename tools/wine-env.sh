# Sourced by the scripts that run Windows programs: starts virtual displays
# and persistent wineservers on the project's own prefixes, and stops only
# what it started.
#
# lvx_wine_start [DESKTOPS]: desktop 0 is $DISPLAY (a new virtual display
# when there is none) on the prefix $LVX_CACHE/wineprefix; each further
# desktop K has a display and a copy of the prefix, $LVX_CACHE/wineprefix-K,
# of its own, so that window tests on different desktops do not share a
# cursor, a focus or a registry. CTest hands the desktops out to the tests
# (tools/wine-desktops.json); tools/wine-run picks the test's.

: "${LVX_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/lumivexon}"
export LVX_CACHE
export WINEPREFIX="$LVX_CACHE/wineprefix"
export WINEDEBUG=-all
# A crashed program ends at once: no debugger waits on it until the test times out.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d"
export LC_ALL=C.UTF-8

lvx_started_xvfb=""
lvx_started_wineservers=""
lvx_started_holders=""

# Starts a virtual display on the first free number: $lvx_display.
lvx_start_display() {
    local n i
    for n in $(seq 94 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
        lvx_started_xvfb="$lvx_started_xvfb $!"
        for i in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        lvx_display=":$n"
        return 0
    done
    echo "wine: no free display number" >&2
    return 1
}

# Starts a persistent wineserver on the prefix $1 unless one runs there.
lvx_start_wineserver() {
    if WINEPREFIX="$1" wineserver -p </dev/null >/dev/null 2>&1; then
        lvx_started_wineservers="$lvx_started_wineservers $1"
    fi
}

# Keeps the desktop of the prefix $1 on the display $2 open while its
# wineserver runs, if this shell started that server. Wine closes a desktop a
# second after its last program ends and opens it again (a new explorer) for
# the next one: a program starting while its desktop closes races with the
# closing, and each reopening costs the next program a tenth of a second or
# more. The holder is a command prompt reading a pipe that nobody writes to.
lvx_hold_desktop() {
    case " $lvx_started_wineservers " in *" $1 "*) ;; *) return 0 ;; esac
    local pipe="$1.desktop-hold"
    [ -p "$pipe" ] || mkfifo "$pipe"
    WINEPREFIX="$1" DISPLAY="$2" /usr/lib/wine/wine64 cmd /c "set /p line=" <>"$pipe" >/dev/null 2>&1 &
    lvx_started_holders="$lvx_started_holders $!"
}

lvx_wine_start() {
    local desktops=${1:-1}
    mkdir -p "$WINEPREFIX"
    if [ -z "${DISPLAY:-}" ] || [ ! -e "/tmp/.X11-unix/X${DISPLAY#:}" ]; then
        lvx_start_display || return 1
        export DISPLAY=$lvx_display
    fi
    if [ ! -f "$WINEPREFIX/.lvx-ready" ]; then
        echo "wine: creating the prefix (once)"
        # Wine's service processes must not inherit the caller's pipes.
        /usr/lib/wine/wine64 wineboot -u </dev/null >/dev/null 2>&1
        # A virtual desktop: without a window manager every destroyed window waits.
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f </dev/null >/dev/null 2>&1
        # The registry reaches its files when the server ends; the other
        # desktops' prefixes are copies.
        wineserver -w
        touch "$WINEPREFIX/.lvx-ready"
    fi
    lvx_start_wineserver "$WINEPREFIX"
    lvx_hold_desktop "$WINEPREFIX" "$DISPLAY"

    LVX_DESKTOP_DISPLAYS=$DISPLAY
    local k prefix
    for k in $(seq 1 $((desktops - 1))); do
        prefix="$LVX_CACHE/wineprefix-$k"
        if [ ! -f "$prefix/.lvx-ready" ] || [ "$WINEPREFIX/.lvx-ready" -nt "$prefix/.lvx-ready" ]; then
            rm -rf "$prefix"
            cp -a "$WINEPREFIX" "$prefix"
            touch "$prefix/.lvx-ready"
        fi
        lvx_start_display || return 1
        LVX_DESKTOP_DISPLAYS="$LVX_DESKTOP_DISPLAYS $lvx_display"
        lvx_start_wineserver "$prefix"
        lvx_hold_desktop "$prefix" "$lvx_display"
    done
    export LVX_DESKTOP_DISPLAYS
    trap lvx_wine_stop EXIT
}

lvx_wine_stop() {
    local prefix pid
    for prefix in $lvx_started_wineservers; do WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; done
    for pid in $lvx_started_holders; do kill "$pid" 2>/dev/null || true; done
    for pid in $lvx_started_xvfb; do kill "$pid" 2>/dev/null || true; done
    lvx_started_wineservers=""
    lvx_started_holders=""
    lvx_started_xvfb=""
}
