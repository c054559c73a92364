#!/usr/bin/env bash
# Runs every fuzz target for a bounded time and prints what each did:
#   fuzz/run.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]
# Inputs that reach new code go to BUILD_DIR/fuzz-work/<target>/corpus (fuzz/corpus, the seeds kept
# in the repository, is only read). A finding (crash, sanitizer report, broken promise, hang, leak,
# out-of-memory) leaves its input and log in BUILD_DIR/fuzz-work/<target>/ and fails the run.
# Reproduce one with: BUILD_DIR/fuzz_<target> <input file>
set -uo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]}
seconds=${2:-60}
parallel=${3:-4}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
work=$build/fuzz-work
targets=(scene prefab prefs input_script)

declare -A maxlen=([scene]=16384 [prefab]=8192 [prefs]=4096 [input_script]=8192)
declare -A seeds=([scene]="$here/corpus/scene $here/../assets/scenes" [prefab]="$here/corpus/prefab"
                  [prefs]="$here/corpus/prefs" [input_script]="$here/corpus/input-script")

base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$base/roadside-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ROADSIDE_FUZZ_SCRATCH=$scratch
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1 exe=$build/fuzz_$1 dir=$work/$1 dict=$here/json.dict
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*
  case $t in scene|prefab) dict=$work/scene.dict ;; esac
  # shellcheck disable=SC2086
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${maxlen[$t]}" \
    -dict="$dict" -print_final_stats=1 -artifact_prefix="$dir/" \
    "$dir/corpus" ${seeds[$t]} >"$dir/log.txt" 2>&1
  echo $? >"$dir/rc"
}

for t in "${targets[@]}"; do
  [ -x "$build/fuzz_$t" ] || { echo "fuzz: $build/fuzz_$t is not built (cmake --build --preset fuzz)" >&2; exit 2; }
done
# Scene files name types and fields: give the fuzzer every name the game registers, and a seed
# scene per type (both made afresh, as types come and go).
rm -rf "$work/hints"
mkdir -p "$work/hints"
ROADSIDE_FUZZ_HINTS=$work/hints "$build/fuzz_scene" >/dev/null 2>&1 ||
  { echo "fuzz: could not list the registered types" >&2; exit 2; }
cat "$here/json.dict" "$work/hints/types.dict" >"$work/scene.dict"
seeds[scene]="${seeds[scene]} $work/hints/seeds"
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${parallel} at a time; work in $work"
echo "fuzz: $(wc -l <"$work/hints/types.dict") registered type and field names in the scene dictionary," \
  "$(ls "$work/hints/seeds" | wc -l) seed scenes of one type each"
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
done
wait

status=0
printf '\n%-14s %8s %12s %10s %8s %8s  %s\n' target seconds executions "execs/s" corpus coverage result
for t in "${targets[@]}"; do
  dir=$work/$t log=$work/$t/log.txt
  rc=$(cat "$dir/rc")
  stat() { awk -v k="$1" '$1 == k ":" { print $2 }' "$log" | tail -1; }
  execs=$(stat stat::number_of_executed_units)
  rate=$(stat stat::average_exec_per_sec)
  time=$(stat stat::total_time 2>/dev/null)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  if [ "$rc" = 0 ]; then result=clean; else result="FOUND (exit $rc)"; status=1; fi
  printf '%-14s %8s %12s %10s %8s %8s  %s\n' "$t" "${seconds}" "${execs:-?}" "${rate:-?}" "$corpus" "${cov:-?}" "$result"
done
if [ "$status" != 0 ]; then
  for t in "${targets[@]}"; do
    [ "$(cat "$work/$t/rc")" = 0 ] && continue
    echo
    echo "== $t: $(ls "$work/$t" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' | sed "s|^|$work/$t/|" | tr '\n' ' ')"
    # The first report with its innermost frames of our code, cut to a readable width.
    grep -m1 -E -A30 'ERROR: |runtime error|broken promise|Timeout|out-of-memory' "$work/$t/log.txt" |
      grep -v -E 'libFuzzer|fuzzer::|__sanitizer|libc.so|libstdc\+\+' | head -16 | cut -c1-240
    grep -m1 -E '^SUMMARY' "$work/$t/log.txt" | cut -c1-240
  done
fi
exit $status
