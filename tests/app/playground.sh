#!/usr/bin/env bash
# Every behaviour type registered under src/behaviours has a pad in the playground scene.
set -euo pipefail
src=$1
missing=0
for t in $(grep -rhoE 'RS_REGISTER_TYPE\(\w+\)' "$src/src/behaviours" | sed 's/RS_REGISTER_TYPE(\(.*\))/\1/' | sort -u); do
  if ! grep -q "\"type\": \"$t\"" "$src/assets/scenes/playground.json"; then echo "missing from the playground: $t"; missing=1; fi
done
[ $missing -eq 0 ] && echo "playground: every behaviour has its pad"
exit $missing
