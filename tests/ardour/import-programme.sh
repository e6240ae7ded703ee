#!/usr/bin/env bash
# Between the export test's two Ardour runs: writes the programme's channels into the session's two
# source files, in the session's own sample format (mono 32-bit float WAV), as an import copies them.
set -euo pipefail
# Ardour names the interchange folder after the session folder.
audio="$Q58_SESSION_DIR/interchange/$(basename "$Q58_SESSION_DIR")/audiofiles"
length=$(cat "$Q58_WORK_DIR/programme.length")
channel=1
for side in L R; do
    file="$audio/programme%$side.wav"
    [ "$(soxi -s "$file" 2>/dev/null)" = "$length" ] || { echo "$file does not hold $length samples"; exit 1; }
    [ "$(soxi -c "$file" 2>/dev/null) $(soxi -b "$file" 2>/dev/null) $(soxi -e "$file" 2>/dev/null)" = "1 32 Floating Point PCM" ] \
        || { echo "$file is not mono 32-bit float"; exit 1; }
    sox "$Q58_WORK_DIR/programme.wav" -b 32 -e floating-point "$file" remix $channel 2>/dev/null
    channel=2
done
