# Sourced by the bash scripts that run Windows programs: starts virtual
# displays and persistent wineservers on prefixes of this run's own, and
# stops only what it started.
#
# lvx_wine_start [DESKTOPS]: each desktop K (0 to DESKTOPS - 1) has a display
# and a prefix of its own, so that window tests on different desktops do not
# share a cursor, a focus or a registry, with each other or with anything
# else on the machine: each display is a new virtual one (desktop 0's becomes
# $DISPLAY, which a stop gives back), never the caller's screen. The
# prefixes are made from the template $LVX_CACHE/wineprefix (made once,
# under a lock; no program ever runs in it) in a folder of this run's own
# ($LVX_WINE_RUN/wineprefix-K), each with a wineserver this run started:
# other runs on the machine, with the same cache or not, neither share nor
# end them. Each desktop opens a window before the start returns. CTest
# hands the desktops out to the tests (tools/wine-desktops.json);
# tools/wine-run picks the test's. lvx_wine_stop ends the servers, the
# displays and the folder.

: "${LVX_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/lumivexon}"
export LVX_CACHE
export WINEDEBUG=-all
# A crashed program ends at once: no debugger waits on it until the test times out.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d"
export LC_ALL=C.UTF-8

lvx_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$lvx_tools/logged.sh"
# LVX_WINE_LOADER names another loader (tools/wine-env-test.sh's stand-in).
lvx_wine_loader=${LVX_WINE_LOADER:-/usr/lib/wine/wine64}
lvx_started_xvfb=()
lvx_servers=()
lvx_holders=()
lvx_desktop_displays=()
lvx_run_dir=""
lvx_run_holder=""
lvx_caller_display=${DISPLAY-}
lvx_caller_prefix=${WINEPREFIX-}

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
    lvx_holder=$!
}

# Whether the prefix $1 is whole: made to the end for this Wine ($2, its
# version, kept in the ready mark, written last), and nothing in it written
# since.
lvx_prefix_whole() {
    [ "$(cat "$1/.lvx-ready" 2>/dev/null)" = "$2" ] && [ -f "$1/system.reg" ] &&
        [ -f "$1/drive_c/windows/system32/kernel32.dll" ] &&
        [ -z "$(find "$1" -mindepth 1 -newer "$1/.lvx-ready" -print -quit)" ]
}

# Makes the template $LVX_CACHE/wineprefix unless it is whole (a creation
# killed part way leaves no mark; another Wine needs another; a template
# written since it was made may have been harmed); another run making it at
# the same time is waited for. Runs using a template that is remade keep
# their files (links to the old one's). Wine's output goes to a log, shown
# when a step fails.
lvx_make_prefix() {
    local base="$LVX_CACHE/wineprefix" version
    version=$("$lvx_wine_loader" --version 2>/dev/null) || true
    lvx_prefix_whole "$base" "$version" && return 0
    mkdir -p "$LVX_CACHE" || return 1
    (
        flock 9
        lvx_prefix_whole "$base" "$version" && exit 0
        echo "wine: creating the prefix"
        rm -rf "$base" && mkdir -p "$base" || exit 1
        export WINEPREFIX="$base"
        log=$(mktemp --tmpdir lumivexon-wineprefix.XXXXXX.log) || exit 1
        # Wine's service processes must not inherit the caller's pipes
        # (logged reads nothing from them: its command's input is /dev/null).
        logged "$log" "$lvx_wine_loader" wineboot -u &&
            # A virtual desktop: without a window manager every destroyed window waits.
            logged "$log" "$lvx_wine_loader" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
            logged "$log" "$lvx_wine_loader" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f &&
            # The registry reaches its files when the server ends.
            logged "$log" wineserver -w || exit 1
        rm -f "$log"
        echo "$version" >"$base/.lvx-ready" || exit 1
        if ! lvx_prefix_whole "$base" "$version"; then
            rm -f "$base/.lvx-ready"
            echo "wine: the prefix made has no system32/kernel32.dll or no system.reg: $base" >&2
            exit 1
        fi
    ) 9>"$LVX_CACHE/wineprefix.lock"
}

# The template's files that each run's prefix shares (hard links) rather
# than copies: the program images and code pages wineboot installed, which
# nothing writes once the prefix is made (Wine writes the registry,
# settings, the users' folders and the drive links: those are copied; it
# replaces a file by a rename, which leaves the template's as it was).
# Wine's update of a prefix to a new Wine writes the images in place: a
# run's prefix never updates (its .update-timestamp says "disable"), a new
# Wine gets a new template. A run's prefix looks just like a copy (symbolic
# links would show the template's paths, and take seven times as long to
# remove).
lvx_shared_files='.*\.\(dll\|exe\|sys\|drv\|ocx\|acm\|cpl\|tlb\|nls\|msstyles\|ds\|com\|ax\)'

# Makes the prefix $2 of this run from the template $1: about 2 MB copied,
# the rest shared. The ready mark stays behind: tools/wine-run runs nothing
# in a prefix that has one.
lvx_copy_prefix() {
    local template=$1 prefix=$2
    mkdir "$prefix" || return 1
    (cd "$template" && find . ! -type d ! -name .lvx-ready ! -iregex "$lvx_shared_files" -print0 |
        xargs -0r cp -a --parents -t "$prefix") || return 1
    # -n: what was copied stays; -P: links are made again, as links.
    cp -rlnP "$template/." "$prefix" && rm -f "$prefix/.lvx-ready" && echo disable >"$prefix/.update-timestamp"
}

# The window the desktop check opens (tools/desktop-check.c), built once
# for each of its versions: $lvx_desktop_check.
lvx_build_desktop_check() {
    local source="$lvx_tools/desktop-check.c" built
    lvx_desktop_check="$LVX_CACHE/desktop-check-$(sha1sum <"$source" | cut -c1-12).exe"
    [ -f "$lvx_desktop_check" ] && return 0
    mkdir -p "$LVX_CACHE" && built=$(mktemp "$lvx_desktop_check.XXXXXX") || return 1
    if ! x86_64-w64-mingw32-gcc -O2 -s -mwindows -o "$built" "$source"; then
        rm -f "$built"
        echo "wine: the desktop check did not build" >&2
        return 1
    fi
    # Another run building it at the same time renames the same file.
    mv -f "$built" "$lvx_desktop_check"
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
    lvx_caller_display=${DISPLAY-} lvx_caller_prefix=${WINEPREFIX-}
    if ! lvx_start_desktops "$@"; then
        lvx_wine_stop
        return 1
    fi
    trap lvx_wine_stop EXIT
}

lvx_start_desktops() {
    local desktops=${1:-1} k
    lvx_begin_run || return 1
    export LVX_WINE_RUN="$lvx_run_dir"
    lvx_start_display || return 1
    lvx_desktop_displays=("$lvx_display")
    export DISPLAY=$lvx_display
    lvx_make_prefix && lvx_build_desktop_check || return 1
    for k in $(seq 0 $((desktops - 1))); do
        lvx_copy_prefix "$LVX_CACHE/wineprefix" "$lvx_run_dir/wineprefix-$k" || return 1
        if [ "$k" != 0 ]; then
            lvx_start_display || return 1
            lvx_desktop_displays[k]=$lvx_display
        fi
        lvx_start_desktop "$k" || return 1
    done
    LVX_DESKTOP_DISPLAYS=${lvx_desktop_displays[*]}
    export WINEPREFIX="$lvx_run_dir/wineprefix-0" LVX_DESKTOP_DISPLAYS
    lvx_check_desktops "$desktops"
}

# Starts desktop $1's wineserver and its holder.
lvx_start_desktop() {
    local prefix="$lvx_run_dir/wineprefix-$1"
    lvx_start_wineserver "$prefix" || return 1
    lvx_servers[$1]=$prefix
    lvx_hold_desktop "$prefix" "${lvx_desktop_displays[$1]}"
    lvx_holders[$1]=$lvx_holder
}

# Ends desktop $1's holder and wineserver (its explorer with it).
lvx_stop_desktop() {
    local prefix="$lvx_run_dir/wineprefix-$1"
    kill "${lvx_holders[$1]}" 2>/dev/null
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
    unset "lvx_holders[$1]" "lvx_servers[$1]"
}

# Each of the desktops opens a window (tools/desktop-check.c) before a test
# runs on it: now and then, on a busy machine, a desktop's explorer never
# starts, and every window on it fails. Such a desktop is started again, up
# to twice; then the start fails. A check that takes five minutes failed.
lvx_check_desktops() {
    local pending failed k try checks=()
    pending=$(seq 0 $(($1 - 1)))
    for try in 1 2 3; do
        for k in $pending; do
            WINEPREFIX="$lvx_run_dir/wineprefix-$k" DISPLAY="${lvx_desktop_displays[k]}" \
                timeout 300 "$lvx_wine_loader" "$lvx_desktop_check" </dev/null >/dev/null 2>&1 &
            checks[$k]=$!
        done
        failed=""
        for k in $pending; do wait "${checks[$k]}" || failed="$failed $k"; done
        [ -n "$failed" ] || return 0
        [ "$try" != 3 ] || break
        for k in $failed; do
            echo "wine: desktop $k (display ${lvx_desktop_displays[k]}) opened no window; starting it again" >&2
            lvx_stop_desktop "$k"
            lvx_start_desktop "$k" || return 1
        done
        pending=$failed
    done
    echo "wine: desktop(s)$failed opened no window, started three times (Wine's explorer did not start there)" >&2
    return 1
}

lvx_wine_stop() {
    local prefix pid status=0 lock kills=()
    # The servers end together, and have ended once their sockets have gone.
    for prefix in "${lvx_servers[@]}"; do
        WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 &
        kills+=("$!")
    done
    for pid in "${lvx_holders[@]}" "${lvx_started_xvfb[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ ${#kills[@]} = 0 ] || wait "${kills[@]}"
    for prefix in "${lvx_servers[@]}"; do WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1 || true; done
    if [ -n "$lvx_run_dir" ]; then
        # The folder stays marked as in use until it has gone: its mark goes
        # last, under the lock that a start holds while it removes the
        # folders of ended runs.
        find "$lvx_run_dir" -mindepth 1 -maxdepth 1 ! -name .alive -exec rm -rf {} + || status=1
        exec {lock}>"$(dirname "$lvx_run_dir").lock"
        flock "$lock"
        [ -z "$lvx_run_holder" ] || kill "$lvx_run_holder" 2>/dev/null
        rm -f "$lvx_run_dir/.alive" && rmdir "$lvx_run_dir" || status=1
        exec {lock}>&-
        [ "$status" = 0 ] || echo "wine: could not remove the run's folder $lvx_run_dir" >&2
    fi
    lvx_servers=()
    lvx_holders=()
    lvx_started_xvfb=()
    lvx_desktop_displays=()
    lvx_run_dir=""
    lvx_run_holder=""
    # What the run set points at what it ended: the caller's settings hold again.
    if [ -n "$lvx_caller_display" ]; then export DISPLAY="$lvx_caller_display"; else unset DISPLAY; fi
    if [ -n "$lvx_caller_prefix" ]; then export WINEPREFIX="$lvx_caller_prefix"; else unset WINEPREFIX; fi
    unset LVX_WINE_RUN LVX_DESKTOP_DISPLAYS
    return $status
}
