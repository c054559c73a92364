#!/usr/bin/env bash
# Runs every benchmark executable of a build and writes build/bench/report.md and report.json.
set -euo pipefail
build=${1:-build/release}
out=build/bench
mkdir -p "$out"
json_files=()
for exe in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  name=$(basename "$exe")
  echo "== $name"
  "$exe" --benchmark_min_time=0.2 --benchmark_out="$out/$name.json" --benchmark_out_format=json
  json_files+=("$out/$name.json")
done
python3 - "$out" "${json_files[@]}" <<'PY'
import json, sys, os
out = sys.argv[1]
rows, merged = [], {"benchmarks": []}
for f in sys.argv[2:]:
    d = json.load(open(f))
    merged.setdefault("context", d.get("context"))
    for b in d["benchmarks"]:
        b["executable"] = os.path.basename(f)[:-5]
        merged["benchmarks"].append(b)
        rows.append(f"| {b['executable']} | {b['name']} | {b['real_time']:.3f} {b['time_unit']} | {b['cpu_time']:.3f} {b['time_unit']} |")
json.dump(merged, open(os.path.join(out, "report.json"), "w"), indent=1)
with open(os.path.join(out, "report.md"), "w") as md:
    md.write("# Benchmark report\n\n| executable | benchmark | real time | CPU time |\n|---|---|---|---|\n")
    md.write("\n".join(rows) + "\n")
print(f"report: {out}/report.md")
PY
