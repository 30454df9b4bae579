# Sourced by the set-up scripts: runs a step with its output kept in a log
# instead of on the screen, and says why it failed.
#   logged LOG COMMAND [ARG...]: appends the command's output to LOG; when the
#   command fails, prints the log's last lines and where the rest is, on
#   standard error, and returns the command's status.
logged() {
    local log=$1 status=0
    shift
    "$@" >>"$log" 2>&1 </dev/null || status=$?
    if [ "$status" != 0 ]; then
        {
            echo "failed (status $status): $*"
            echo "-- the last lines of its output (all of it in $log):"
            tail -n 40 "$log"
            echo "--"
        } >&2
    fi
    return "$status"
}
