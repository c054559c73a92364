#!/usr/bin/env bash
# The console shows warnings and errors only unless --verbose; the log file in the data folder holds
# every line either way, the game's own texts at debug level.
set -euo pipefail
runner=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
text="PlayerStats (Player_Stats) has initialized"
"$runner" --headless --scene garage --frames 30 --data-dir "$work/quiet" > "$work/quiet.out" 2>&1
if grep -q "$text" "$work/quiet.out"; then fail "a debug text reached the console: $(cat "$work/quiet.out")"; fi
grep -q "debug   $text" "$work/quiet/log.txt" || fail "the log file lacks the debug text"
"$runner" --headless --scene garage --frames 30 --data-dir "$work/loud" --verbose > "$work/loud.out" 2>&1
grep -q "$text" "$work/loud.out" || fail "--verbose did not show the debug text"
echo "logs: ok"
