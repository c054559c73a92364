#!/usr/bin/env bash
# Runs the benchmarks of a build and the whole-run measurements, and writes report.md and
# report.json (into build/bench, or BENCH_OUT):
#   - every bench_* executable (Google Benchmark), the garage's on one core;
#   - instructions per late-step garage frame under callgrind, and for the scale curve;
#   - start-up: launch to the first frame on screen under a virtual display, scene load time;
#   - peak memory of a 10-minute headless autoplay of the garage, and of a windowed run
#     (/usr/bin/time -v).
# Each figure stands next to its target in the report. Missing tools (valgrind, Xvfb) leave their
# figure out with a note rather than stopping the run.
#
#   bash bench/run.sh [build dir]       e.g. build/release (the default), as `make bench` does
#   BENCH_CPU=N        the core the one-core figures run on (default: the last one)
#   BENCH_SCALE_IR=0   skip the scale curves under callgrind (about five minutes: both 10 000-car runs)
set -euo pipefail
build=${1:-build/release}
out=${BENCH_OUT:-build/bench}
mkdir -p "$out"
parts="$out/parts"
rm -rf "$parts"
mkdir -p "$parts"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpu=${BENCH_CPU:-$(($(nproc) - 1))}
pin=()
if command -v taskset >/dev/null 2>&1; then pin=(taskset -c "$cpu"); fi
note() { echo "$*" >>"$parts/notes.txt"; echo "note: $*"; }
# Runs a Google Benchmark command writing $out/NAME.json, and notes WHY-MISSING if it fails.
bench_json() {  # NAME WHY-MISSING command...
  local name=$1 missing=$2
  shift 2
  if "$@" --benchmark_out="$out/$name.json" --benchmark_out_format=json; then
    json_files+=("$out/$name.json")
  else
    note "$missing"
  fi
}
garage="$build/bench/garage/bench_garage"
roadside="$build/app/roadside"
# Sound goes to SDL's silent driver: a machine without a sound card would otherwise spend the
# start-up probing for one.
export SDL_AUDIODRIVER=dummy

# ---- Google Benchmark executables ----------------------------------------------------------------
json_files=()
for exe in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  name=$(basename "$exe")
  [[ $name == bench_garage ]] && continue
  echo "== $name"
  bench_json "$name" "$name failed; its figures are missing" "$exe" --benchmark_min_time=0.2
done

if [[ -x $garage ]]; then
  echo "== bench_garage (frame, scale curve, load; one core: cpu $cpu)"
  bench_json bench_garage "bench_garage failed; the frame and scale figures are missing" \
    "${pin[@]}" "$garage" --benchmark_filter='BM_GarageFrame|BM_GarageStress|BM_GarageLoad'
  # Rendering goes to a window on a virtual display (the X server shares the pinned core) when
  # Xvfb is here, else into an offscreen framebuffer; the report names the output.
  display=()
  if command -v xvfb-run >/dev/null 2>&1; then
    display=(xvfb-run -a -s "-screen 0 1200x2000x24")
  else
    note "no xvfb-run: rendering is measured offscreen, not in a window"
  fi
  echo "== bench_garage (rendering, one core)"
  bench_json bench_garage_render_one_core "rendering on one core failed" \
    env LP_NUM_THREADS=1 "${pin[@]}" "${display[@]}" "$garage" --benchmark_filter='BM_GarageRender'
  echo "== bench_garage (rendering, every core)"
  bench_json bench_garage_render_all_cores "rendering on every core failed" \
    "${display[@]}" "$garage" --benchmark_filter='BM_GarageRender'
else
  note "no $garage: the garage figures are missing"
fi

# ---- instructions per frame (callgrind) ------------------------------------------------------------
callgrind_run() {  # name frames [extra args]
  local name=$1 frames=$2
  shift 2
  valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
    --callgrind-out-file="$out/$name.callgrind" "$garage" --callgrind-frames="$frames" "$@" \
    >"$tmp/$name.log" 2>&1 || { note "callgrind $name failed: $(tail -1 "$tmp/$name.log")"; return 0; }
  local ir
  ir=$(awk '/^totals:/ {print $2; exit}' "$out/$name.callgrind")
  echo "{\"name\": \"$name\", \"frames\": $frames, \"args\": \"$*\", \"ir\": ${ir:-0}}" >"$parts/callgrind_$name.json"
}
if command -v valgrind >/dev/null 2>&1 && [[ -x $garage ]]; then
  echo "== callgrind: late-step garage"
  callgrind_run garage_frame 600
  if command -v callgrind_annotate >/dev/null 2>&1 && [[ -f $out/garage_frame.callgrind ]]; then
    callgrind_annotate --inclusive=yes "$out/garage_frame.callgrind" >"$parts/garage_frame.annotate.txt" 2>/dev/null || true
  fi
  if [[ ${BENCH_SCALE_IR:-1} != 0 ]]; then
    echo "== callgrind: scale curve"
    # Side by side: the curve's runs are independent, and 10 000 cars take minutes under callgrind.
    for cars in 10 100 1000; do callgrind_run "stress_c${cars}_w1" 30 --cars=$cars --workers=1 & done
    callgrind_run stress_c10000_w1 10 --cars=10000 --workers=1 &
    for cars in 10 100 1000; do callgrind_run "stress_touching_c${cars}_w1" 30 --cars=$cars --workers=1 --touching & done
    callgrind_run stress_touching_c10000_w1 10 --cars=10000 --workers=1 --touching &
    for workers in 10 100; do callgrind_run "stress_c100_w${workers}" 30 --cars=100 --workers=$workers & done
    wait
    if command -v callgrind_annotate >/dev/null 2>&1 && [[ -f $out/stress_c10000_w1.callgrind ]]; then
      callgrind_annotate "$out/stress_c10000_w1.callgrind" >"$parts/stress_c10000.annotate.txt" 2>/dev/null || true
    fi
  fi
  # The renderer's instructions per frame (every thread, the rasteriser's too): the one-core
  # frame rate swings with the machine's load, this does not. Both qualities at once.
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "== callgrind: rendering at 540x960"
    for q in 2 0; do
      (
        name=render_q$q
        if xvfb-run -a -s "-screen 0 1200x2000x24" env LP_NUM_THREADS=1 valgrind --tool=callgrind \
            --instr-atstart=no --callgrind-out-file="$out/$name.callgrind" "$garage" --callgrind-render=10 \
            --quality=$q >"$tmp/$name.log" 2>&1; then
          ir=$(awk '/^totals:/ {print $2; exit}' "$out/$name.callgrind")
          echo "{\"name\": \"$name\", \"frames\": 10, \"args\": \"--quality=$q\", \"ir\": ${ir:-0}}" \
            >"$parts/callgrind_$name.json"
        else
          note "callgrind $name failed: $(tail -1 "$tmp/$name.log")"
        fi
      ) &
    done
    wait
  fi
elif ! command -v valgrind >/dev/null 2>&1; then
  note "valgrind not found: no instruction counts"
fi

# ---- start-up ------------------------------------------------------------------------------------------
if [[ -x $garage ]]; then
  echo "== start-up"
  startup=(bash "$(dirname "$0")/startup.sh" "$garage" "$roadside" "$parts" "$tmp" env LP_NUM_THREADS=1 "${pin[@]}")
  if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${startup[@]}" || note "start-up under Xvfb failed"
  else
    note "no xvfb-run: the start-up figures come from an offscreen framebuffer, not a window"
    "${startup[@]}" || note "start-up failed"
  fi
fi

# ---- memory ---------------------------------------------------------------------------------------------
if [[ -x $roadside && -x /usr/bin/time ]]; then
  echo "== memory: 10 minutes of headless autoplay (36000 frames)"
  if "${pin[@]}" /usr/bin/time -v "$roadside" --headless --autoplay --scene garage --frames 36000 \
      --data-dir "$tmp/memory" >"$out/autoplay.log" 2>"$parts/memory.time"; then
    :
  else
    note "the autoplay run failed: $(tail -1 "$parts/memory.time")"
  fi
else
  note "no $roadside or /usr/bin/time: no memory figure"
fi
# A windowed run holds the software renderer too (its compiler, framebuffers, the shadow maps):
# 20 seconds of the garage in a window, as a player starts it (automatic quality, every core).
if [[ -x $roadside && -x /usr/bin/time ]] && command -v xvfb-run >/dev/null 2>&1; then
  echo "== memory: a windowed run (1200 frames)"
  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -v "$roadside" --scene garage --frames 1200 \
    --data-dir "$tmp/memory-window" >"$tmp/window.log" 2>"$parts/memory_window.time" ||
    note "the windowed run failed: $(tail -1 "$parts/memory_window.time")"
else
  note "no xvfb-run: no windowed memory figure"
fi

python3 "$(dirname "$0")/report.py" "$out" "${json_files[@]}"
