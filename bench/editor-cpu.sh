#!/usr/bin/env bash
# The open editor's cost on the message thread, in percent of one core, for four cases: silence
# and a programme at the design size, a programme at twice the size, and the same with the preset
# browser open. Each case is a GUI-host script (tests/gui/README.md: cpu-begin, cpu-report) run in
# a virtual display and throw-away home of its own by tests/gui/run-gui-test.sh, RUNS times; the
# table gives the fastest run (least disturbed by other work) and every run.
#
#   bench/editor-cpu.sh [--build DIR] [--bundle BUNDLE]... [--runs N] [--seconds S]
#
# DIR is a Release build holding q58_gui_host and the bundle (default build-release, else
# build-bench). Each --bundle is measured with that build's GUI host, the bundles taking turns
# run by run, so a change can be compared with a copy of the bundle built before it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build="" runs=3 seconds=10 bundles=()
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --bundle) bundles+=("$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  for candidate in "$root/build-release" "$root/build-bench"; do
    [ -d "$candidate" ] && { build=$candidate; break; }
  done
fi
host=$(find "$build/tools" -type f -name q58_gui_host -perm -u+x 2>/dev/null | head -n 1)
[ -n "$host" ] || { echo "editor-cpu: no q58_gui_host under $build/tools (build it in Release)" >&2; exit 1; }
if ((${#bundles[@]} == 0)); then
  bundle=$(find "$build/targets" -type d -name 'Q58 Dravo.vst3' 2>/dev/null | head -n 1)
  [ -n "$bundle" ] || { echo "editor-cpu: no bundle under $build/targets" >&2; exit 1; }
  bundles=("$bundle")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cases: a name, then the steps that set the case up before the measurement starts.
cases=("silence, 780 x 577" "programme, 780 x 577" "programme, 1560 x 1154" "programme, 1560 x 1154, browser open")
setups=(
  "play silence"
  "play programme"
  $'resize 1560 1154\nexpect-size 1560 1154\nplay programme'
  # The preset-name button opens the browser (design units: the name row's middle).
  $'resize 1560 1154\nexpect-size 1560 1154\nplay programme\nclick 341 25\nscreenshot browser-open'
)
for i in "${!cases[@]}"; do
  printf '%s\nwait-ms 2000\ncpu-begin\nwait-ms %d\ncpu-report\n' "${setups[$i]}" "$((seconds * 1000))" \
    >"$work/case$i.gui"
done

# One run of one case: the message thread's percentage, or "failed".
measure() {
  local bundle=$1 i=$2 out
  if out=$("$root/tests/gui/run-gui-test.sh" "$host" "$bundle" "$work/case$i.gui" "$work/shots-$i" 2>&1); then
    sed -n 's/.*message thread: \([0-9.]*\) %.*/\1/p' <<<"$out" | head -n 1
  else
    echo failed
    sed 's/^/    /' <<<"$out" >&2
  fi
}

echo "editor-cpu: $host"
echo "editor-cpu: $runs runs of $seconds s per case and bundle; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A results
for ((run = 1; run <= runs; ++run)); do
  for i in "${!cases[@]}"; do
    for b in "${!bundles[@]}"; do
      results[$b,$i]+="$(measure "${bundles[$b]}" "$i") "
    done
  done
done
echo "editor-cpu: load after: $(cut -d' ' -f1-3 /proc/loadavg)"

fastest() { tr ' ' '\n' | grep -E '^[0-9.]+$' | sort -g | head -n 1; }
for b in "${!bundles[@]}"; do
  echo
  echo "bundle: ${bundles[$b]}"
  echo "| case | message thread, % of one core (fastest of $runs) | every run |"
  echo "|---|---|---|"
  for i in "${!cases[@]}"; do
    all=${results[$b,$i]% }
    echo "| ${cases[$i]} | $(fastest <<<"$all") | ${all// /, } |"
  done
done
