#!/usr/bin/env bash
# Last step of the export test: renders the programme through the module with the offline host as
# Ardour ran it and compares Ardour's export with it sample by sample. Q58_RENDER and Q58_COMPARE
# name the two tools.
#
# What the offline render reproduces:
# - 48 kHz, blocks of 512, 32-bit processing, the same four settings.
# - Ardour's pre-roll: Q58_EXPORT_PREROLL seconds of silence, in whole blocks.
# - Ardour's block grid: to compensate the module's latency of 3 samples Ardour reads the track 3
#   samples ahead, so its blocks start at programme samples 3 + 512k. The pre-roll therefore ends
#   3 samples short of a whole number of blocks.
# - The module's 1 ms control clock runs from its last preparation; in blocks of 512 it starts
#   each block at one of three phases (512 = 32 mod 48), and which one Ardour reached depends on
#   how many blocks it ran before the export. One of the three renders must match.
set -euo pipefail
session=$1
work=$Q58_WORK_DIR
exported="$session/export/ardour-export.wav"
[ -f "$exported" ] || { echo "no export at $exported"; ls -R "$session/export" || true; exit 1; }

preroll=$(( Q58_EXPORT_PREROLL * 48000 / 512 * 512 - 3 ))
references=()
for phase in 0 1 2; do
    "$Q58_RENDER" --plugin "$Q58_BUNDLE" --in "$work/programme.wav" --out "$work/offline-$phase.wav" \
        --block 512 --rate 48000 --layout stereo --precision 32 --preroll $(( preroll + 512 * phase )) \
        --param fq_q58_gain_s=6 --param fq_q58_grip_s=5 --param fq_q58_ceiling_s=-3 --param fq_q58_trim_s=-1.5 \
        > "$work/render.log" || { cat "$work/render.log"; exit 1; }
    references+=(--reference "$work/offline-$phase.wav")
done
cat "$work/render.log"
# Ardour's export has the module's latency compensated, so it runs 3 samples ahead of the offline
# render; once lined up the two must be equal to the bit: the same code on the same 32-bit blocks.
"$Q58_COMPARE" "${references[@]}" --test "$exported" --max-offset 64 --expect-offset -3
