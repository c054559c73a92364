#!/usr/bin/env bash
# The inspector as a person uses it, in a real window under a virtual display with real key and
# pointer events (xdotool): F3 opens it, typing "Dispatcher" in the search box finds the
# dispatcher, a click selects it, a click on its fuelUnlocked box sets the field, and the state
# dump at the end of the run shows the change. The overlay's layout is fixed (540×960 window).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/script_start.sh"
cat > drive.sh <<'SCRIPT'
#!/usr/bin/env bash
set -u
"$1" --scene garage --frames 600 --data-dir data --dump-state dump.json --screenshot shot.png --at-frame 590 > run.out 2>&1 &
pid=$!
wid=$(xdotool search --sync --pid $pid | head -1)
sleep 2
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" F3
sleep 0.7
xdotool mousemove --window "$wid" 135 37 click 1
sleep 0.4
xdotool type --window "$wid" --delay 60 "Dispatcher"
sleep 0.6
xdotool mousemove --window "$wid" 60 60 click 1
sleep 0.6
xdotool mousemove --window "$wid" 17 657 click 1
wait $pid
SCRIPT
xvfb-run -a bash drive.sh "$runner" || fail "the windowed run failed: $(cat run.out)"
[ -s dump.json ] || fail "no state dump: $(cat run.out)"
/usr/bin/python3 - <<'PY' || fail "the dump does not show the change"
import json, sys
d = json.load(open("dump.json"))
for o in d["objects"]:
    for c in o["components"]:
        if c["type"] == "Vexa_GameController":
            print("fuelUnlocked:", c["fields"]["fuelUnlocked"])
            sys.exit(0 if c["fields"]["fuelUnlocked"] is True else 1)
sys.exit(1)
PY
echo "inspector by hand: ok"
