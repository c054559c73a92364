#!/usr/bin/env bash
# Record and replay through the real executable:
#  1. a windowed garage run under a virtual display, driven by scripted pointer and stick input,
#     recorded with --record; its replay with --verify passes and ends in the same state dump;
#  2. the same recording replayed with another seed, and with one recorded hash altered, fails and
#     names the first frame that differs;
#  3. a windowed run that crashes leaves its own recording beside the log, and that replays.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/script_start.sh"

cat > drive.jsonl <<'SCRIPT'
{"frame": 5, "pointer": "down", "x": 270, "y": 300}
{"frame": 6, "pointer": "up", "x": 270, "y": 300}
{"frame": 20, "joystick": [0.0, 1.0]}
{"frame": 150, "joystick": [0.7, 0.7]}
{"frame": 260, "joystick": [-0.5, 0.8]}
{"frame": 330, "joystick": [0.0, 0.0]}
SCRIPT

# 1
xvfb-run -a "$runner" --scene garage --seed 3 --input-script drive.jsonl --frames 360 --data-dir data \
  --record run.jsonl --dump-state windowed.json > windowed.out 2>&1 || fail "windowed run: $(cat windowed.out)"
[ -s run.jsonl ] || fail "no recording written"
grep -q '"prefs"' run.jsonl || fail "the recording has no starting preferences"
grep -q '\["d",' run.jsonl || fail "the recording has no pointer press"
grep -q '\["j",' run.jsonl || fail "the recording has no stick move"
"$runner" --replay run.jsonl --verify --dump-state replayed.json > replay.out 2>&1 || fail "replay: $(cat replay.out)"
grep -q "all match the recording" replay.out || fail "replay did not verify: $(cat replay.out)"
cmp -s windowed.json replayed.json || fail "the replay's state dump differs from the windowed run's"

# 2
sed 's/"f":210,\(.*\)"hash":"[0-9a-f]*"/"f":210,\1"hash":"0000000000000000"/' run.jsonl > altered.jsonl
if "$runner" --replay altered.jsonl --verify > altered.out 2>&1; then fail "an altered hash passed"; fi
grep -q "frame 210 differs" altered.out || fail "altered hash: $(cat altered.out)"
"$runner" --headless --scene puzzle --seed 3 --frames 120 --data-dir data-p --record puzzle.jsonl > /dev/null 2>&1
if "$runner" --replay puzzle.jsonl --verify --seed 4 > seed.out 2>&1; then fail "a changed seed passed"; fi
grep -Eq "frame [0-9]+ differs from the recording" seed.out || fail "changed seed: $(cat seed.out)"

# 3
# The shell that xvfb-run starts becomes the game (exec), so its pid is the game's.
xvfb-run -a bash -c 'echo $$ > game.pid; exec "$0" --scene garage --input-script drive.jsonl --data-dir crash' \
  "$runner" > crash.out 2>&1 &
runner_job=$!
for _ in $(seq 150); do
  [ -s crash/recording.jsonl ] && [ "$(wc -l < crash/recording.jsonl)" -gt 30 ] && break
  sleep 0.2
done
pid=$(cat game.pid 2>/dev/null || true)
[ -n "$pid" ] && [ -s crash/recording.jsonl ] || fail "the windowed run did not start: $(cat crash.out)"
kill -SEGV "$pid"
wait "$runner_job" || true
grep -q "recording is kept at crash/recording.jsonl" crash.out || fail "no crash note: $(cat crash.out)"
[ -s crash/log.txt ] || fail "no log beside the recording"
"$runner" --replay crash/recording.jsonl > crash-replay.out 2>&1 || fail "crash replay: $(cat crash-replay.out)"
echo "record and replay: ok"
