#!/usr/bin/env bash
# Whole runs of the release console on the default demo set: the desktop view's first paint of the ready
# dashboard against the moment the headless console has the same dashboard standing, a click on an analysis
# tab until its chart is painted again, and the view's peak memory. Medians of RUNS runs (default 7).
#   bench/view/view_start.sh [RUNS]        (QT_QPA_PLATFORM=xcb with DISPLAY set for a real X server)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-7}"
cmake --preset release -DQAV_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release --target qav-console qav_local_file qav-demo-data >/dev/null
bin=build/release/src/app
home="${QAV_BENCH_HOME:-build/release/bench-home}"
export QAV_HOME="$home"
build/release/src/tools/qav-demo-data --if-missing --quiet
params="$("$bin/qav-ulm-params" --number 001)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
: >"$home/view.txt"
: >"$home/headless.txt"
for _ in $(seq "$runs"); do
    QAV_BENCH_VIEW=1 "$bin/qav-console" "$params" 2>/dev/null >>"$home/view.txt"
    QAV_BENCH_VIEW=1 "$bin/qav-console" --headless "$params" 2>/dev/null | grep '^ready-ms' >>"$home/headless.txt"
done
paint=$(awk '/^first-paint-ms/ {print $2}' "$home/view.txt" | median)
ready=$(awk '{print $2}' "$home/headless.txt" | median)
click=$(awk '/^tab-click-to-paint-ms/ {print $2}' "$home/view.txt" | median)
rss=$(awk '/^peak-rss-kb/ {print $2}' "$home/view.txt" | median)
cpu=$(awk '/^first-paint-cpu-ms/ {print $2}' "$home/view.txt" | median)
qt=$(awk '/^step-qt-ms/ {print $2}' "$home/view.txt" | median)
echo "platform $QT_QPA_PLATFORM, $runs runs, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
echo "first paint of the ready dashboard (view)   median ${paint} ms after main()"
echo "  of which Qt's start (QApplication)        median ${qt} ms; processor time to first paint ${cpu} ms"
echo "dashboard ready (headless)                  median ${ready} ms after main()"
echo "view above headless                         $(awk -v a="$paint" -v b="$ready" 'BEGIN {print a - b}') ms   (target: at most 150)"
echo "analysis tab click to its chart painted     median ${click} ms   (target: at most 50)"
echo "peak RSS of the view                        median $((rss / 1024)) MB   (target: at most 100)"
