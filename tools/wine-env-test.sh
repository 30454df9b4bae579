#!/usr/bin/env bash
# Checks tools/wine-env.sh with stand-ins for Xvfb, the wineserver and Wine's
# loader: two runs on one cache (a path with a space) starting at once make
# the prefix once and each get displays and wineservers of their own; one
# run stopping while the other runs a program through tools/wine-run leaves
# that program's server running; a third run starting and stopping meanwhile
# (where DISPLAY names a running display) leaves the running ones' folders and
# servers and uses displays of its own; once both stop, none of their
# servers, displays or prefixes is left; a stop keeps its folder marked as
# in use until the folder has gone; a run killed outright leaves no
# display, and its folder and servers go at the next run's start; a display
# server that ends at start-up fails the start, saying so; a template made
# part way or written since is made again; a desktop that opens no window is
# started again, and one that never does fails the start.
#   usage: wine-env-test.sh
set -uo pipefail
tools="$(cd "$(dirname "$0")" && pwd)"
dir=$(mktemp -d)
mkdir "$dir/bin" "$dir/servers" "$dir/tmp"
# Whatever a stand-in left running ends with the test.
trap 'touch "$dir/go" "$dir/A.stop"; cat "$dir"/*.pids 2>/dev/null | xargs -r kill 2>/dev/null; rm -rf "$dir"
      [ -z "${shared_display:-}" ] || rm -f "/tmp/.X11-unix/X${shared_display#:}"' EXIT
export TMPDIR="$dir/tmp" PATH="$dir/bin:$PATH" LVX_WINE_LOADER="$dir/bin/wine64" LVX_CACHE="$dir/cache with space"
export STAND_IN="$dir"
unset DISPLAY CTEST_RESOURCE_GROUP_0_DESKTOPS WINEPREFIX LVX_WINE_RUN LVX_DESKTOP_DISPLAYS

failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
# Waits for a file while the processes given run, for at most five minutes.
wait_for() {
    local file=$1 i=0
    shift
    while [ ! -e "$file" ] && [ $i -lt 3000 ] && kill -0 "$@" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
    [ -e "$file" ]
}

# Xvfb: takes the next display number and reports it on the -displayfd
# descriptor, then runs until killed; STAND_IN_XVFB_FAILS: ends at once.
cat >"$dir/bin/Xvfb" <<'EOF'
#!/usr/bin/env bash
[ -z "${STAND_IN_XVFB_FAILS:-}" ] || exit 1
while [ $# -gt 0 ]; do [ "$1" = -displayfd ] && fd=$2; shift; done
exec 9>>"$STAND_IN/displays.lock"
flock 9
number=$(($(cat "$STAND_IN/displays" 2>/dev/null || echo 99) + 1))
echo $number >"$STAND_IN/displays"
exec 9>&-
echo $$ >>"$STAND_IN/xvfb.pids"
echo $number >&"$fd"
exec sleep 100000
EOF
# wineserver: -p starts a server on $WINEPREFIX unless one runs there, -k
# ends it, -w waits for it to end; a server is a sleep whose process id is
# kept under the prefix's name.
cat >"$dir/bin/wineserver" <<'EOF'
#!/usr/bin/env bash
record="$STAND_IN/servers/$(printf '%s' "$WINEPREFIX" | md5sum | cut -c1-32)"
running() { [ -f "$record" ] && kill -0 "$(cat "$record")" 2>/dev/null; }
case $1 in
-p)
    exec 9>>"$STAND_IN/servers.lock"
    flock 9
    running && exit 1
    sleep 100000 </dev/null >/dev/null 2>&1 9>&- &
    echo $! >"$record"
    echo $! >>"$STAND_IN/server.pids"
    ;;
-k) running && kill "$(cat "$record")" ;;
-w) i=0; while running && [ $i -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done ;;
esac
exit 0
EOF
# Wine's loader: wineboot is counted; the desktop's holder reads its pipe;
# "program" says whether the server of its prefix ran when it started and
# still runs once told to go on.
cat >"$dir/bin/wine64" <<'EOF'
#!/usr/bin/env bash
record="$STAND_IN/servers/$(printf '%s' "$WINEPREFIX" | md5sum | cut -c1-32)"
running() { [ -f "$record" ] && kill -0 "$(cat "$record")" 2>/dev/null; }
case $1 in
--version) echo wine-stand-in ;;
wineboot)
    echo boot >>"$STAND_IN/wineboots"
    mkdir -p "$WINEPREFIX/drive_c/windows/system32"
    echo registry >"$WINEPREFIX/system.reg"
    # STAND_IN_WINEBOOT_FAILS: ends part way, as a killed or failed boot does.
    [ -z "${STAND_IN_WINEBOOT_FAILS:-}" ] || exit 1
    echo kernel >"$WINEPREFIX/drive_c/windows/system32/kernel32.dll"
    ;;
*desktop-check-*.exe)
    echo "$WINEPREFIX" >>"$STAND_IN/checks"
    # STAND_IN_CHECKS_FAILING=N: the next N checks of any run open no window.
    if [ -n "${STAND_IN_CHECKS_FAILING:-}" ]; then
        exec 9>>"$STAND_IN/failed-checks.lock"
        flock 9
        if [ "$(wc -l <"$STAND_IN/failed-checks" 2>/dev/null || echo 0)" -lt "$STAND_IN_CHECKS_FAILING" ]; then
            echo failed >>"$STAND_IN/failed-checks"
            exit 1
        fi
    fi
    ;;
cmd) echo $$ >>"$STAND_IN/holder.pids"; exec cat ;;
program)
    running || { echo "no server at the start"; exit 1; }
    touch "$STAND_IN/program.running"
    i=0; while [ ! -e "$STAND_IN/go" ] && [ $i -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done
    running || { echo "the server ended while the program ran"; exit 1; }
    echo "the server ran throughout"
    ;;
esac
exit 0
EOF
# The cross compiler: writes the program it is asked for.
printf '%s\n' '#!/usr/bin/env bash' 'while [ $# -gt 0 ]; do [ "$1" = -o ] && echo program >"$2"; shift; done' \
    >"$dir/bin/x86_64-w64-mingw32-gcc"
chmod +x "$dir/bin/"*

# A run: starts two desktops and says what it got; A and S stop when told
# (S says how its stop ended), B runs the program on desktop 1 and stops when
# it ends, D stops at once, K waits to be killed.
cat >"$dir/run" <<'EOF'
#!/usr/bin/env bash
name=$1
source "$2/wine-env.sh"
if ! lvx_wine_start 2 2>"$STAND_IN/$name.err"; then
    touch "$STAND_IN/$name.failed"
    exit 1
fi
printf '%s\n' "$DISPLAY" "$LVX_DESKTOP_DISPLAYS" "$WINEPREFIX" "$LVX_WINE_RUN" >"$STAND_IN/$name.got"
if [ "$name" = A ]; then
    touch "$STAND_IN/A.started"
    i=0; while [ ! -e "$STAND_IN/A.stop" ] && [ $i -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done
    lvx_wine_stop
    touch "$STAND_IN/A.stopped"
elif [ "$name" = S ]; then
    touch "$STAND_IN/S.started"
    i=0; while [ ! -e "$STAND_IN/S.stop" ] && [ $i -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done
    lvx_wine_stop 2>"$STAND_IN/S.err"
    echo $? >"$STAND_IN/S.status"
elif [ "$name" = D ]; then
    lvx_wine_stop
elif [ "$name" = T ]; then
    lvx_wine_start 2 2>>"$STAND_IN/T.err" || touch "$STAND_IN/T.failed"
    printf '%s\n' "$DISPLAY" "$LVX_DESKTOP_DISPLAYS" "$WINEPREFIX" "$LVX_WINE_RUN" >"$STAND_IN/T.again"
    lvx_wine_stop
    printf '%s\n' "${DISPLAY-unset}" "${LVX_WINE_RUN-unset}" "${WINEPREFIX-unset}" >"$STAND_IN/T.after"
elif [ "$name" = K ]; then
    touch "$STAND_IN/K.started"
    exec sleep 100000
else
    CTEST_RESOURCE_GROUP_0_DESKTOPS=id:1, "$2/wine-run" program >"$STAND_IN/B.program" 2>&1
    echo $? >"$STAND_IN/B.status"
fi
EOF

# A display that runs, as far as a socket says: a stand-in socket file.
shared_display=""
for n in $(seq 64000 64999); do
    if [ -d /tmp/.X11-unix ] && [ -w /tmp/.X11-unix ] && (set -C; : >"/tmp/.X11-unix/X$n") 2>/dev/null; then
        shared_display=:$n
        break
    fi
done
[ -n "$shared_display" ] || echo "(a run started on a running display not checked: /tmp/.X11-unix is not writable)"

bash "$dir/run" A "$tools" &
run_a=$!
bash "$dir/run" B "$tools" &
run_b=$!
if wait_for "$dir/program.running" $run_a $run_b && wait_for "$dir/A.started" $run_a $run_b; then
    # A run starting and stopping meanwhile leaves A's folder and servers;
    # started where DISPLAY names a display that runs, it uses a new one.
    DISPLAY=$shared_display bash "$dir/run" D "$tools" || fail "run D: $(cat "$dir/D.err")"
    [ -z "$shared_display" ] || case " $(sed -n 2p "$dir/D.got") " in
    *" $shared_display "*) fail "run D's desktops use the caller's display $shared_display" ;;
    esac
    [ -d "$(sed -n 4p "$dir/A.got")" ] || fail "run D removed the folder of the running A"
    WINEPREFIX="$(sed -n 3p "$dir/A.got")" wineserver -p && fail "run D ended the server of the running A"
    touch "$dir/A.stop"
    wait_for "$dir/A.stopped" $run_a || fail "run A did not stop"
else
    fail "the runs did not start: $(cat "$dir"/*.err)"
fi
touch "$dir/go" "$dir/A.stop"
wait $run_a $run_b

[ "$(cat "$dir/B.status" 2>/dev/null)" = 0 ] || fail "B's program: $(cat "$dir/B.program" 2>/dev/null)"
[ "$(wc -l <"$dir/wineboots" 2>/dev/null)" = 1 ] || fail "the prefix was made $(wc -l <"$dir/wineboots") times, not once"
# Four displays, four prefixes, all different; desktop 0 on the run's own.
a=$(cat "$dir/A.got") b=$(cat "$dir/B.got")
displays=$(printf '%s\n' "$(sed -n 2p <<<"$a")" "$(sed -n 2p <<<"$b")" | tr ' ' '\n' | sort -u | wc -l)
[ "$displays" = 4 ] || fail "the runs' displays are not four different ones: '$(sed -n 2p <<<"$a")' '$(sed -n 2p <<<"$b")'"
for got in "$a" "$b"; do
    [ "$(sed -n 1p <<<"$got")" = "$(sed -n 2p <<<"$got" | cut -d' ' -f1)" ] || fail "desktop 0 is not on DISPLAY: $got"
    [ "$(sed -n 3p <<<"$got")" = "$(sed -n 4p <<<"$got")/wineprefix-0" ] || fail "desktop 0's prefix: $got"
done
[ "$(sed -n 4p <<<"$a")" != "$(sed -n 4p <<<"$b")" ] || fail "the runs share a folder"
# Nothing of either run is left.
for pid in $(cat "$dir/server.pids" "$dir/xvfb.pids" 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null && fail "process $pid ($(ps -o args= -p "$pid")) outlived its run"
done
[ "$(wc -l <"$dir/server.pids")" = 6 ] || fail "$(wc -l <"$dir/server.pids") servers started, not six (A, B and D)"
[ -z "$(ls -A "$LVX_CACHE/runs")" ] || fail "left in the cache: $(ls -A "$LVX_CACHE/runs")"
[ -f "$LVX_CACHE/wineprefix/.lvx-ready" ] || fail "the ready prefix has gone"

# A run started twice in one shell: the second start ends the first one's
# displays, servers and folder, and the stop ends the second's.
bash "$dir/run" T "$tools"
[ ! -e "$dir/T.failed" ] || fail "a second start in one shell failed: $(cat "$dir/T.err")"
[ "$(sed -n 4p "$dir/T.got")" != "$(sed -n 4p "$dir/T.again")" ] || fail "the second start kept the first run's folder"
[ "$(cat "$dir/T.after")" = "$(printf 'unset\nunset\nunset')" ] || fail "after the stop: $(cat "$dir/T.after")"
for pid in $(cat "$dir/server.pids" "$dir/xvfb.pids" 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null && fail "process $pid ($(ps -o args= -p "$pid")) outlived a run started twice"
done
[ -z "$(ls -A "$LVX_CACHE/runs")" ] || fail "left after a run started twice: $(ls -A "$LVX_CACHE/runs")"

# The folder of a run killed outright is removed by the next run's start,
# its servers ended, once its shell is gone; its displays end with it.
displays_before=$(wc -l <"$dir/xvfb.pids")
bash "$dir/run" K "$tools" &
run_k=$!
if wait_for "$dir/K.started" $run_k; then
    kill -KILL $run_k
    wait $run_k 2>/dev/null
    k_run=$(sed -n 4p "$dir/K.got")
    i=0; until flock -n "$k_run/.alive" true || [ $i -ge 3000 ]; do sleep 0.1; i=$((i + 1)); done
    bash "$dir/run" D "$tools" || fail "run D after K: $(cat "$dir/D.err")"
    [ ! -e "$k_run" ] || fail "the killed run's folder is left: $k_run"
    WINEPREFIX="$k_run/wineprefix-0" wineserver -p || fail "the killed run's server still runs"
    WINEPREFIX="$k_run/wineprefix-0" wineserver -k
    for pid in $(tail -n +$((displays_before + 1)) "$dir/xvfb.pids"); do
        i=0; while kill -0 "$pid" 2>/dev/null && [ $i -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done
        kill -0 "$pid" 2>/dev/null && fail "the killed run's display server $pid still runs"
    done
else
    fail "run K did not start: $(cat "$dir/K.err")"
fi
[ -z "$(ls -A "$LVX_CACHE/runs")" ] || fail "left after the killed run: $(ls -A "$LVX_CACHE/runs")"

# A stop keeps its folder marked as in use until the folder has gone: while
# it waits for the lock that a start holds to remove the folders of ended
# runs, its mark is still there and held, so that start leaves the folder to
# its owner.
bash "$dir/run" S "$tools" &
run_s=$!
if wait_for "$dir/S.started" $run_s; then
    s_run=$(sed -n 4p "$dir/S.got")
    exec {runs_lock}>"$LVX_CACHE/runs.lock"
    flock "$runs_lock"
    touch "$dir/S.stop"
    i=0; until [ "$(ls -A "$s_run" 2>/dev/null)" = .alive ] || [ $i -ge 3000 ]; do sleep 0.1; i=$((i + 1)); done
    [ "$(ls -A "$s_run" 2>/dev/null)" = .alive ] || fail "a stop waiting for the runs' lock left: '$(ls -A "$s_run" 2>&1)'"
    flock -n "$s_run/.alive" true 2>/dev/null && fail "a stop waiting for the runs' lock let its folder's mark go"
    exec {runs_lock}>&-
    wait $run_s
    [ "$(cat "$dir/S.status")" = 0 ] || fail "the stop after the lock: status $(cat "$dir/S.status"), '$(cat "$dir/S.err")'"
    [ ! -e "$s_run" ] || fail "the stopped run's folder is left: $s_run"
else
    fail "run S did not start: $(cat "$dir/S.err")"
fi

# A display server that ends at once fails the start, which says why.
STAND_IN_XVFB_FAILS=1 bash "$dir/run" C "$tools"
[ -e "$dir/C.failed" ] || fail "a display that did not start: the start passed"
[ "$(cat "$dir/C.err")" = "wine: the virtual display did not start" ] ||
    fail "a display that did not start: '$(cat "$dir/C.err")'"
[ -z "$(ls -A "$LVX_CACHE/runs")" ] || fail "left after a failed start: $(ls -A "$LVX_CACHE/runs")"

# A template that is not whole is made again; a creation that fails fails
# the start and marks nothing ready; a template written since it was made
# is made again.
template="$LVX_CACHE/wineprefix"
boots=$(wc -l <"$dir/wineboots")
rm "$template/drive_c/windows/system32/kernel32.dll"
STAND_IN_WINEBOOT_FAILS=1 bash "$dir/run" W "$tools"
[ -e "$dir/W.failed" ] || fail "a creation that failed: the start passed"
[ ! -e "$template/.lvx-ready" ] || fail "a creation that failed: the prefix is marked ready"
[ -z "$(ls -A "$LVX_CACHE/runs")" ] || fail "left after a failed creation: $(ls -A "$LVX_CACHE/runs")"
bash "$dir/run" D "$tools" || fail "run D after a failed creation: $(cat "$dir/D.err")"
[ -f "$template/drive_c/windows/system32/kernel32.dll" ] || fail "the template was not made again whole"
touch -d "@$(($(date +%s) + 60))" "$template/system.reg"
bash "$dir/run" D "$tools" || fail "run D after the template was written: $(cat "$dir/D.err")"
[ "$(wc -l <"$dir/wineboots")" = $((boots + 3)) ] ||
    fail "the template was made $(($(wc -l <"$dir/wineboots") - boots)) times, not three (failed, not whole, written)"

# A desktop that opens no window is started again; one that never does
# fails the start, saying so.
: >"$dir/failed-checks"
STAND_IN_CHECKS_FAILING=1 bash "$dir/run" D "$tools" || fail "a desktop that failed its check once: $(cat "$dir/D.err")"
grep -q "opened no window; starting it again" "$dir/D.err" || fail "a desktop started again: '$(cat "$dir/D.err")'"
: >"$dir/failed-checks"
rm -f "$dir/C.failed"
STAND_IN_CHECKS_FAILING=100 bash "$dir/run" C "$tools"
[ -e "$dir/C.failed" ] || fail "desktops that never open a window: the start passed"
grep -q "opened no window, started three times" "$dir/C.err" || fail "desktops that never open a window: '$(cat "$dir/C.err")'"
[ -z "$(ls -A "$LVX_CACHE/runs")" ] || fail "left after desktops that failed: $(ls -A "$LVX_CACHE/runs")"
for pid in $(cat "$dir/server.pids" "$dir/xvfb.pids" 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null && fail "process $pid ($(ps -o args= -p "$pid")) outlived a failed start"
done

echo "$failures failure(s)"
[ "$failures" = 0 ]
