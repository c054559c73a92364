#!/usr/bin/env bash
# Soak: the garage played by the built-in player for a long stretch of simulated time under
# AddressSanitizer + UndefinedBehaviorSanitizer; any report, crash or error exit fails it.
#   tests/reliability/soak.sh [BUILD_DIR] [MINUTES] [SEED]     (defaults: build/asan, 30, 1)
# `make soak` builds the asan preset and runs this. It needs the runner's --autoplay; until the
# runner has it, the script says so and exits 2.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/asan}
minutes=${2:-30}
seed=${3:-1}
runner=$build/app/roadside
frames=$((minutes * 60 * 60))  # the fixed headless step is 1/60 s

[ -x "$runner" ] || { echo "soak: $runner is not built (make asan, or cmake --build --preset asan)" >&2; exit 2; }
if ! "$runner" --help | grep -q -- '--autoplay'; then
  echo "soak: the runner has no --autoplay yet; nothing to soak" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/roadside-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "soak: $minutes simulated minutes ($frames frames), seed $seed, under sanitizers"
start=$(date +%s)
"$runner" --headless --autoplay --scene garage --frames "$frames" --seed "$seed" \
  --data-dir "$work/data" --dump-state "$work/state.json" >"$work/out.txt" 2>"$work/err.txt"
rc=$?
took=$(( $(date +%s) - start ))

steps=$(grep -c . "$work/out.txt" || true)
echo "soak: exit $rc after ${took} s of real time; $steps lines of progress"
tail -n 15 "$work/out.txt"
if grep -q -E 'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:' "$work/err.txt"; then
  echo "soak: sanitizer report:" >&2
  grep -m1 -A30 -E 'ERROR: |runtime error:' "$work/err.txt" >&2
  exit 1
fi
if [ "$rc" != 0 ]; then
  echo "soak: the run failed:" >&2
  tail -n 30 "$work/err.txt" >&2
  exit 1
fi
grep -q "\"frame\": $frames" "$work/state.json" || { echo "soak: the state dump does not say frame $frames" >&2; exit 1; }
echo "soak: clean"
