# Sourced by the scripts that run Windows programs: starts a virtual display
# and a persistent wineserver on the project's own prefix, and stops only
# what it started.

: "${LVX_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/lumivexon}"
export LVX_CACHE
export WINEPREFIX="$LVX_CACHE/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
export LC_ALL=C.UTF-8

lvx_started_xvfb=""
lvx_started_wineserver=""

lvx_wine_start() {
    mkdir -p "$WINEPREFIX"
    if [ -z "${DISPLAY:-}" ] || [ ! -e "/tmp/.X11-unix/X${DISPLAY#:}" ]; then
        local n
        for n in $(seq 94 120); do
            [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
            lvx_started_xvfb=$!
            export DISPLAY=":$n"
            break
        done
        local i
        for i in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
    fi
    # Exit code 0: this call started the server; otherwise one already runs.
    if wineserver -p </dev/null >/dev/null 2>&1; then lvx_started_wineserver=1; fi
    if [ ! -f "$WINEPREFIX/.lvx-ready" ]; then
        echo "wine: creating the prefix (once)"
        # Wine's service processes must not inherit the caller's pipes.
        /usr/lib/wine/wine64 wineboot -u </dev/null >/dev/null 2>&1
        # A virtual desktop: without a window manager every destroyed window waits.
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f </dev/null >/dev/null 2>&1
        touch "$WINEPREFIX/.lvx-ready"
    fi
    trap lvx_wine_stop EXIT
}

lvx_wine_stop() {
    if [ -n "$lvx_started_wineserver" ]; then wineserver -k >/dev/null 2>&1 || true; fi
    if [ -n "$lvx_started_xvfb" ]; then kill "$lvx_started_xvfb" 2>/dev/null || true; fi
    lvx_started_wineserver=""
    lvx_started_xvfb=""
}
