#!/usr/bin/env bash
# Start-up figures of the garage for bench/run.sh (which runs this under a virtual display when it
# can): five launches each of the benchmark's own start, timed in-process from the launch stamp to
# the first frame read back, and of the game itself to its exit after frame 1.
#   startup.sh BENCH_GARAGE ROADSIDE PARTS_DIR TMP_DIR [pinning command...]
set -uo pipefail
garage=$1 roadside=$2 parts=$3 tmp=$4
shift 4
pin=("$@")
for i in 1 2 3 4 5; do
  RS_LAUNCH_NS=$(date +%s%N) "${pin[@]}" "$garage" --first-frame 2>>"$tmp/startup.err" |
    sed -n 's/^first-frame: //p' >>"$parts/first_frame.jsonl"
done
[[ -x $roadside ]] || exit 0
for i in 1 2 3 4 5; do
  t0=$(date +%s%N)
  if "${pin[@]}" "$roadside" --scene garage --frames 1 --data-dir "$tmp/data$i" >>"$tmp/roadside.log" 2>&1; then
    t1=$(date +%s%N)
    echo "{\"start_ns\": $t0, \"end_ns\": $t1}" >>"$parts/roadside_first_frame.jsonl"
  else
    echo "roadside --scene garage --frames 1 failed: $(tail -1 "$tmp/roadside.log")" >>"$parts/notes.txt"
  fi
done
