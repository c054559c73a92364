#!/usr/bin/env bash
# Soak: the garage played by the built-in player from an empty save for a long stretch.
#   1. Optimised build: until the last step (11) and on for two simulated hours; a report of the
#      step reached and when, customers served, income earned, objects alive (no growth once the
#      garage is complete), peak memory and simulated seconds per wall second.
#   2. AddressSanitizer + UndefinedBehaviorSanitizer build: 30 simulated minutes, clean.
#   3. The puzzle: 200 seeded games of 20 moves, the grid's record matching the cubes on the board
#      after every move (tests/puzzle/PuzzleSoak.cpp), in the optimised build.
#   tests/reliability/soak.sh [RELEASE_BUILD] [ASAN_BUILD] [SAN_MINUTES] [SEED]
#   (defaults: build/release, build/asan, 30, 1; an empty build dir skips that part)
# `make soak` builds both presets and runs this; the report goes to build/soak/report.md.
set -uo pipefail
cd "$(dirname "$0")/../.."
release=${1-build/release}
asan=${2-build/asan}
san_minutes=${3:-30}
seed=${4:-1}
last_step=11
# The last step comes after about 32 simulated minutes; 40 leaves room, then two hours more.
long_minutes=$((40 + 120))
out=build/soak
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/roadside-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
report=$out/report.md
echo "# Soak report" >"$report"

fail() {
  echo "soak: $*" >&2
  echo "- FAILED: $*" >>"$report"
  failed=1
}

# run NAME RUNNER MINUTES: the autoplay headless from an empty save; output in $work/NAME.*
run() {
  local name=$1 runner=$2 minutes=$3
  local frames=$((minutes * 60 * 60))  # the fixed headless step is 1/60 s
  echo "soak: $name: $minutes simulated minutes ($frames frames), seed $seed"
  "$runner" --headless --autoplay --scene garage --frames "$frames" --seed "$seed" \
    --data-dir "$work/$name-data" --dump-state "$work/$name-state.json" >"$work/$name.out" 2>"$work/$name.err"
  local rc=$?
  grep -E '^(garage|autoplay):' "$work/$name.out" | tail -n 20
  if grep -q -E 'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:' "$work/$name.err"; then
    fail "$name: sanitizer report"
    grep -m1 -A30 -E 'ERROR: |runtime error:' "$work/$name.err" >&2
  elif [ "$rc" != 0 ]; then
    fail "$name: the run exited with $rc"
    tail -n 30 "$work/$name.err" >&2
  elif ! grep -q "\"frame\": $frames" "$work/$name-state.json"; then
    fail "$name: the state dump does not say frame $frames"
  fi
  {
    echo
    echo "## $name: $minutes simulated minutes, seed $seed"
    echo
    echo '```'
    grep -E '^(garage|autoplay):' "$work/$name.out"
    echo '```'
  } >>"$report"
}

if [ -n "$release" ]; then
  runner=$release/app/roadside
  if [ ! -x "$runner" ]; then
    fail "$runner is not built (cmake --build --preset release)"
  else
    run long "$runner" "$long_minutes"
    line=$(grep -E "^garage: step $last_step reached at" "$work/long.out" | head -n1)
    if [ -z "$line" ]; then
      fail "long: step $last_step was never reached"
    else
      at=$(sed -E 's/.* at ([0-9.]+) s.*/\1/' <<<"$line")
      awk -v at="$at" -v m=40 'BEGIN { exit !(at <= m * 60) }' ||
        fail "long: step $last_step came at $at s, too late for two hours after it"
    fi
    # "objects alive: A at the start, B when step N was reached, at most C since, D at the end"
    objects=$(grep -E '^autoplay: objects alive:' "$work/long.out")
    read -r at_step peak end < <(sed -E 's/.*, ([0-9]+) when step [0-9]+ was reached, at most ([0-9]+) since, ([0-9]+) at the end.*/\1 \2 \3/' <<<"$objects")
    if [ -n "${at_step:-}" ] && [ -n "${end:-}" ]; then
      # Cars come and go and tips lie about, so the count breathes; it must not climb.
      awk -v s="$at_step" -v e="$end" -v p="$peak" 'BEGIN { exit !(e <= 1.25 * s && p <= 1.5 * s) }' ||
        fail "long: objects grew from $at_step at the last step to $end at the end (at most $peak)"
    else
      fail "long: no object counts in the output"
    fi
  fi
fi

if [ -n "$release" ]; then
  soak=$release/tests/puzzle/puzzle_soak
  if [ ! -x "$soak" ]; then
    fail "$soak is not built"
  else
    echo "soak: puzzle: 200 games of 20 moves from seed $seed"
    "$soak" 200 20 "$seed" >"$work/puzzle.out" 2>"$work/puzzle.err" || fail "puzzle: the grid's record left the board"
    tail -n 20 "$work/puzzle.out"
    { echo; echo "## puzzle: 200 games of 20 moves, seed $seed"; echo; echo '```'; cat "$work/puzzle.out"; echo '```'; } >>"$report"
  fi
fi

if [ -n "$asan" ]; then
  runner=$asan/app/roadside
  if [ ! -x "$runner" ]; then
    fail "$runner is not built (cmake --build --preset asan)"
  else
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    run sanitizers "$runner" "$san_minutes"
  fi
fi

echo "soak: report in $report"
if [ "$failed" != 0 ]; then
  echo "soak: FAILED" | tee -a "$report"
  exit 1
fi
echo "soak: clean" | tee -a "$report"
