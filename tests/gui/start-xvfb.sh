# Sourced by the GUI test runners: starts a virtual X server of the test's own in $home, sets
# DISPLAY and `xvfb` (its pid, for the runner's clean-up). Arguments: the runner's name for
# messages and the screen size (WxHxD).
#
# The X server picks a free display number itself and writes it once it listens. (xvfb-run -a
# guesses a number from the lock files in /tmp, and two tests starting together can end up
# talking to one server with the other's cookie.) Only local clients connect: no TCP.
start_xvfb() {
    local runner=$1 screen=$2
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$home/display" 2>"$home/xvfb.log" &
    xvfb=$!
    for _ in $(seq 1 600); do
        grep -q '^[0-9]\+$' "$home/display" 2>/dev/null && break
        kill -0 "$xvfb" 2>/dev/null || { cat "$home/xvfb.log" >&2; echo "$runner: Xvfb did not start" >&2; exit 1; }
        sleep 0.05
    done
    grep -q '^[0-9]\+$' "$home/display" || { echo "$runner: Xvfb gave no display within 30 s" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$home/display")"
    unset XAUTHORITY
}
