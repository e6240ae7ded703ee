#!/usr/bin/env bash
# Runs one GUI test script in a virtual X display of its own, with a throw-away HOME (and XDG
# folders) so the presets root and the preferences the module writes go nowhere that matters.
#   run-gui-test.sh GUI_HOST BUNDLE SCRIPT SCREENSHOT_DIR [GUI_HOST options...]
# The screenshot folder is emptied first, so it shows the last run only.
set -euo pipefail

host=$1 bundle=$2 script=$3 shots=$4
shift 4

home=$(mktemp -d "${TMPDIR:-/tmp}/q58-gui-home.XXXXXX")
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_DOCUMENTS_DIR="$home/Documents"

# A recording for the tests that play one: 3 s of a 440 Hz sine at -6 dBFS, 48 kHz stereo.
sox -n -r 48000 -c 2 -b 16 "$home/sine-440.wav" synth 3 sine 440 vol 0.5

rm -rf "$shots"
mkdir -p "$shots"

# The X server picks a free display number itself and writes it once it listens. (xvfb-run -a
# guesses a number from the lock files in /tmp, and two tests starting together can end up
# talking to one server with the other's cookie.) Only local clients connect: no TCP.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$home/display" 2>"$home/xvfb.log" &
xvfb=$!
for _ in $(seq 1 600); do
    grep -q '^[0-9]\+$' "$home/display" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$home/xvfb.log" >&2; echo "run-gui-test: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
grep -q '^[0-9]\+$' "$home/display" || { echo "run-gui-test: Xvfb gave no display within 30 s" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$home/display")"
unset XAUTHORITY

# No window manager: the GUI host creates the atoms one would have (tools/guihost/XDisplayConnection.h).
"$host" --plugin "$bundle" --script "$script" --screenshots "$shots" "$@"
