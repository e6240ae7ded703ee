#!/usr/bin/env bash
# Runs one GUI test script in a virtual X display of its own, with a throw-away HOME (and XDG
# folders) so the presets root and the preferences the module writes go nowhere that matters.
#   run-gui-test.sh GUI_HOST BUNDLE SCRIPT SCREENSHOT_DIR [GUI_HOST options...]
# The screenshot folder is emptied first, so it shows the last run only.
set -euo pipefail

host=$1 bundle=$2 script=$3 shots=$4
shift 4

. "$(dirname "${BASH_SOURCE[0]}")/test-home.sh"
enter_test_home q58-gui-home

# Nothing is ever opened for real: a stand-in for xdg-open, first on the PATH, writes each request
# (one argument a line) into ~/open-requests.log, which the scripts check with expect-file-line.
mkdir -p "$home/bin"
cat > "$home/bin/xdg-open" <<'STANDIN'
#!/bin/sh
for argument in "$@"; do printf 'xdg-open %s\n' "$argument"; done >> "$HOME/open-requests.log"
STANDIN
chmod +x "$home/bin/xdg-open"
export PATH="$home/bin:$PATH"

# A recording for the tests that play one: 3 s of a 440 Hz sine at -6 dBFS, 48 kHz stereo.
sox -n -r 48000 -c 2 -b 16 "$home/sine-440.wav" synth 3 sine 440 vol 0.5

rm -rf "$shots"
mkdir -p "$shots"

. "$(dirname "${BASH_SOURCE[0]}")/start-xvfb.sh"
start_xvfb run-gui-test 1920x1200x24

# No window manager: the GUI host creates the atoms one would have (tools/guihost/XDisplayConnection.h).
# It runs in the test's home, so a path that escaped into the working folder shows there too.
cd "$home"
"$host" --plugin "$bundle" --script "$script" --screenshots "$shots" "$@"
