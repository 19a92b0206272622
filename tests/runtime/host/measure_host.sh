#!/usr/bin/env bash
# Measures the runtime host: the processor time znrun uses while its applet waits in event(1)
# (window mode on the offscreen platform, and console mode), and how console output scales
# with the number of lines. Prints figures; asserts nothing.
# usage: tests/runtime/host/measure_host.sh [BUILD_DIR]   (default: build)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$top/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/bin/zncomp" --build "$top/tests/fixtures/host/idle.zn" -o "$work/idle.app"
"$build/bin/zncomp" --build "$top/tests/fixtures/host/lines.zn" -o "$work/lines.app"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

idle() {
    local mode=$1 seconds=5 pid before after
    shift
    # The input stays open so that nothing ends the wait.
    sleep $((seconds + 3)) | "$@" "$work/idle.app" >/dev/null 2>&1 &
    pid=$!
    sleep 1
    pid=$(pgrep -P "$$" -n znrun || echo "$pid")
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    kill "$pid" 2>/dev/null || true
    wait 2>/dev/null || true
    awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" -v m="$mode" \
        'BEGIN { printf "idle in event(1), %s: %.0f ms of CPU over %d s (%.2f%% of one core)\n", m, 1000 * t / hz, s, 100 * t / hz / s }'
}

QT_QPA_PLATFORM=offscreen idle "window mode (offscreen)" "$build/bin/znrun"
idle "console mode" "$build/bin/znrun" --console

for n in 20000 200000; do
    start=$(date +%s.%N)
    echo "$n" | "$build/bin/znrun" --console "$work/lines.app" >"$work/out.txt"
    end=$(date +%s.%N)
    awk -v n="$n" -v a="$start" -v b="$end" -v l="$(wc -l <"$work/out.txt")" \
        'BEGIN { printf "console mode, %d lines printed (%d on stdout): %.2f s, %.1f us a line\n", n, l, b - a, 1e6 * (b - a) / n }'
done
