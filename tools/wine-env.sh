# Sourced by the bash scripts that run Windows programs: starts virtual
# displays and persistent wineservers on prefixes of this run's own, and
# stops only what it started.
#
# lvx_wine_start [DESKTOPS]: each desktop K (0 to DESKTOPS - 1) has a display
# and a prefix of its own, so that window tests on different desktops do not
# share a cursor, a focus or a registry, with each other or with anything
# else on the machine: each display is a new virtual one (desktop 0's becomes
# $DISPLAY, which a stop gives back), never the caller's screen. The
# prefixes are copies of the ready prefix $LVX_CACHE/wineprefix (made once,
# under a lock) in a folder of this run's own ($LVX_WINE_RUN/wineprefix-K),
# each with a wineserver this run started: other runs on the machine, with
# the same cache or not, neither share nor end them. CTest hands the
# desktops out to the tests (tools/wine-desktops.json); tools/wine-run picks
# the test's. lvx_wine_stop ends the servers, the displays and the folder.

: "${LVX_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/lumivexon}"
export LVX_CACHE
export WINEPREFIX="$LVX_CACHE/wineprefix"
export WINEDEBUG=-all
# A crashed program ends at once: no debugger waits on it until the test times out.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d"
export LC_ALL=C.UTF-8

# LVX_WINE_LOADER names another loader (tools/wine-env-test.sh's stand-in).
lvx_wine_loader=${LVX_WINE_LOADER:-/usr/lib/wine/wine64}
lvx_started_xvfb=()
lvx_started_wineservers=()
lvx_started_holders=()
lvx_run_dir=""
lvx_run_holder=""
lvx_caller_display=${DISPLAY-}
lvx_caller_prefix=$WINEPREFIX

# Starts a virtual display on a number the X server itself finds free and
# reports once it takes connections: $lvx_display.
lvx_start_display() {
    local fifo number=""
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # It ends with this shell, however that ends (its parent-death signal).
    setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    local xvfb=$!
    # The number, or the end of the file when the server ended first.
    read -r number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        wait "$xvfb" 2>/dev/null
        echo "wine: the virtual display did not start" >&2
        return 1
    fi
    lvx_started_xvfb+=("$xvfb")
    lvx_display=":$number"
}

# Starts a persistent wineserver on the prefix $1, which must have none.
lvx_start_wineserver() {
    if ! WINEPREFIX="$1" wineserver -p </dev/null >/dev/null 2>&1; then
        echo "wine: no wineserver of this run's own on $1" >&2
        return 1
    fi
    lvx_started_wineservers+=("$1")
}

# Keeps the desktop of the prefix $1 on the display $2 open while its
# wineserver runs. Wine closes a desktop a second after its last program
# ends and opens it again (a new explorer) for the next one: a program
# starting while its desktop closes races with the closing, and each
# reopening costs the next program a tenth of a second or more. The holder is
# a command prompt reading a pipe that nobody writes to.
lvx_hold_desktop() {
    local pipe="$1.desktop-hold"
    [ -p "$pipe" ] || mkfifo "$pipe"
    WINEPREFIX="$1" DISPLAY="$2" "$lvx_wine_loader" cmd /c "set /p line=" <>"$pipe" >/dev/null 2>&1 &
    lvx_started_holders+=("$!")
}

# Makes the prefix $LVX_CACHE/wineprefix once; another run making it at the
# same time is waited for.
lvx_make_prefix() {
    local base="$LVX_CACHE/wineprefix"
    [ -f "$base/.lvx-ready" ] && return 0
    mkdir -p "$LVX_CACHE"
    (
        flock 9
        [ -f "$base/.lvx-ready" ] && exit 0
        echo "wine: creating the prefix (once)"
        rm -rf "$base"
        mkdir -p "$base"
        export WINEPREFIX="$base"
        # Wine's service processes must not inherit the caller's pipes.
        "$lvx_wine_loader" wineboot -u </dev/null >/dev/null 2>&1
        # A virtual desktop: without a window manager every destroyed window waits.
        "$lvx_wine_loader" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
        "$lvx_wine_loader" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f </dev/null >/dev/null 2>&1
        # The registry reaches its files when the server ends.
        wineserver -w
        touch "$base/.lvx-ready"
    ) 9>"$LVX_CACHE/wineprefix.lock"
}

# Keeps the run folder $1 marked as in use until this shell ends, however it
# ends: a process of its own holds a lock on $1/.alive and dies with the
# shell (its parent-death signal, set before it says it holds the lock).
# Neither a process id (reused, or another user's) nor a server tells a
# live run from an ended one; the lock does.
lvx_hold_run() {
    local said="$1/.held" line=""
    mkfifo "$said" || return 1
    (
        exec 7>"$said" 8>"$1/.alive"
        flock 8 || exit 1
        exec setpriv --pdeathsig KILL sh -c 'echo held >&7; exec 7>&-; exec sleep infinity'
    ) </dev/null >/dev/null 2>&1 &
    # A line once the lock is held, the end of the file when the holder failed.
    read -r line <"$said" || true
    rm -f "$said"
    [ "$line" = held ] || { echo "wine: could not mark $1 as in use" >&2; return 1; }
    lvx_run_holder=$!
}

# Removes the folders of runs that ended without stopping (killed): nobody
# holds their lock. Their servers, if any still run, end first.
lvx_remove_ended_runs() {
    local dir prefix
    for dir in "$LVX_CACHE"/runs/*; do
        [ -d "$dir" ] || continue
        flock -n "$dir/.alive" true 2>/dev/null || continue
        for prefix in "$dir"/wineprefix-*/; do
            [ -d "$prefix" ] && WINEPREFIX="${prefix%/}" wineserver -k >/dev/null 2>&1
        done
        rm -rf "$dir"
    done
}

# Makes this run's folder, $lvx_run_dir, after removing those of ended runs;
# under a lock, so that no run's clean-up sees a folder not yet marked.
lvx_begin_run() {
    local lock status=0
    mkdir -p "$LVX_CACHE/runs" || return 1
    exec {lock}>"$LVX_CACHE/runs.lock"
    flock "$lock"
    lvx_remove_ended_runs {lock}>&-
    lvx_run_dir=$(mktemp -d "$LVX_CACHE/runs/run.XXXXXX") &&
        lvx_hold_run "$lvx_run_dir" {lock}>&- || status=1
    exec {lock}>&-
    return $status
}

# A start that fails ends what it started. A start while a run is on
# begins a new one: the first one's servers, displays and folder end first.
lvx_wine_start() {
    [ -z "$lvx_run_dir" ] || lvx_wine_stop
    lvx_caller_display=${DISPLAY-} lvx_caller_prefix=$WINEPREFIX
    if ! lvx_start_desktops "$@"; then
        lvx_wine_stop
        return 1
    fi
    trap lvx_wine_stop EXIT
}

lvx_start_desktops() {
    local desktops=${1:-1} k prefix
    lvx_begin_run || return 1
    export LVX_WINE_RUN="$lvx_run_dir"
    lvx_start_display || return 1
    export DISPLAY=$lvx_display
    lvx_make_prefix || return 1
    LVX_DESKTOP_DISPLAYS=$DISPLAY
    for k in $(seq 0 $((desktops - 1))); do
        prefix="$lvx_run_dir/wineprefix-$k"
        cp -a "$LVX_CACHE/wineprefix" "$prefix" || return 1
        if [ "$k" != 0 ]; then
            lvx_start_display || return 1
            LVX_DESKTOP_DISPLAYS="$LVX_DESKTOP_DISPLAYS $lvx_display"
        fi
        lvx_start_wineserver "$prefix" || return 1
        lvx_hold_desktop "$prefix" "$(echo "$LVX_DESKTOP_DISPLAYS" | cut -d' ' -f$((k + 1)))"
    done
    export WINEPREFIX="$lvx_run_dir/wineprefix-0" LVX_DESKTOP_DISPLAYS
}

lvx_wine_stop() {
    local prefix pid
    for prefix in "${lvx_started_wineservers[@]}"; do WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; done
    for pid in "${lvx_started_holders[@]}" "${lvx_started_xvfb[@]}"; do kill "$pid" 2>/dev/null || true; done
    # The servers have ended once their sockets have gone.
    for prefix in "${lvx_started_wineservers[@]}"; do WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1 || true; done
    [ -z "$lvx_run_dir" ] || rm -rf "$lvx_run_dir"
    # The folder stays marked as in use until it has gone.
    [ -z "$lvx_run_holder" ] || kill "$lvx_run_holder" 2>/dev/null || true
    lvx_started_wineservers=()
    lvx_started_holders=()
    lvx_started_xvfb=()
    lvx_run_dir=""
    lvx_run_holder=""
    # What the run set points at what it ended: the caller's settings hold again.
    if [ -n "$lvx_caller_display" ]; then export DISPLAY="$lvx_caller_display"; else unset DISPLAY; fi
    export WINEPREFIX="$lvx_caller_prefix"
    unset LVX_WINE_RUN LVX_DESKTOP_DISPLAYS
}
