#!/usr/bin/env bash
# Makes the programme for the export test in Q58_WORK_DIR: 6.5 seconds of stereo material at 48 kHz.
# A bed (a chord over a bass note with pink noise, mixed differently into each channel, with a
# tremolo) and a kick-like hit with a click every 375 ms, in four sections peaking at -30, -8, -1 and -14 dBFS,
# then half a second of digital silence. With the test's +6 dB of Gain into a -3 dB Ceiling the
# limiter rests, works, works hard on the hits' attacks and recovers. Also installs the export format.
set -euo pipefail
work=$Q58_WORK_DIR
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
float=(-b 32 -e floating-point)

sox -R -n -r 48000 -c 5 -t f32 - synth 6 sine 220 sine 277 sine 330 pinknoise sine 55 \
    | sox -t f32 -r 48000 -c 5 - "${float[@]}" "$work/bed.wav" \
          remix 1v0.2,2v0.1,3v0.12,4v0.08,5v0.2 1v0.1,2v0.2,3v0.08,4v0.12,5v0.2 tremolo 3 40
# Each hit starts with a 2 ms noise click, steeper than Grip's attack, for the ceiling clipper.
sox -R -n -r 48000 -c 2 "${float[@]}" "$work/body.wav" synth 0.375 sine 120:45 fade q 0.0005 0.375 0.3 vol 0.6
sox -R -n -r 48000 -c 2 "${float[@]}" "$work/click.wav" synth 0.375 whitenoise fade q 0 0.375 0.373 vol 0.5
sox -m "$work/body.wav" "$work/click.wav" "${float[@]}" "$work/hits.wav" repeat 15
sox -m "$work/bed.wav" "$work/hits.wav" "${float[@]}" "$work/mix.wav"

sections=()
start=0
for peak in -30 -8 -1 -14; do
    sox "$work/mix.wav" "${float[@]}" "$work/section$start.wav" trim "${start}s" 72000s gain -n "$peak"
    sections+=("$work/section$start.wav")
    start=$(( start + 72000 ))
done
# The digital silence at the end matters: Ardour's last block is longer than the offline host's by
# the latency it compensates, and only silence goes through both blocks unchanged.
sox "${sections[@]}" "${float[@]}" "$work/programme.wav" pad 0 24000s
rm "$work/bed.wav" "$work/body.wav" "$work/click.wav" "$work/hits.wav" "$work/mix.wav" "${sections[@]}"
soxi -s "$work/programme.wav" > "$work/programme.length"

# Ardour finds export formats and presets in its user configuration folder.
mkdir -p "$XDG_CONFIG_HOME/ardour7/export"
cp "$here/float-wav.format" "$here/float-wav.preset" "$XDG_CONFIG_HOME/ardour7/export/"
