#!/usr/bin/env python3
"""Writes report.md and report.json from what bench/run.sh gathered: Google Benchmark JSON files,
callgrind totals, start-up and memory runs. Usage: report.py OUT_DIR BENCH_JSON..."""
import glob
import json
import os
import platform
import re
import statistics
import subprocess
import sys

out = sys.argv[1]
parts = os.path.join(out, "parts")


def read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def read_lines(path):
    try:
        with open(path) as f:
            return [line.rstrip("\n") for line in f]
    except OSError:
        return []


def jsonl(path):
    rows = []
    for line in read_lines(path):
        try:
            rows.append(json.loads(line))
        except ValueError:
            pass
    return rows


# ---- Google Benchmark results ------------------------------------------------------------------------
merged = {"context": None, "benchmarks": []}
by_file = {}
for f in sys.argv[2:]:
    d = read_json(f)
    if not d:
        continue
    merged["context"] = merged["context"] or d.get("context")
    exe = os.path.basename(f)[:-5]
    by_file[exe] = d["benchmarks"]
    for b in d["benchmarks"]:
        b["executable"] = exe
        merged["benchmarks"].append(b)


def find(exe, prefix):
    for b in by_file.get(exe, []):
        if b["name"].startswith(prefix):
            return b
    return None


def ms(us):
    return us / 1000.0


# Late-step frame.
frame = find("bench_garage", "BM_GarageFrame")
late = None
if frame:
    late = {k: frame[k] for k in ("mean_us", "p50_us", "p99_us", "max_us", "allocs_per_frame", "alloc_free_frames",
                                  "customers", "workers_busy", "both_workers_busy", "cars_docked", "errors")
            if k in frame}
    late["frames"] = frame["iterations"]

# Callgrind.
callgrind = {}
for f in glob.glob(os.path.join(parts, "callgrind_*.json")):
    d = read_json(f)
    if d and d.get("ir"):
        d["ir_per_frame"] = d["ir"] / d["frames"]
        callgrind[d["name"]] = d
if late is not None and "garage_frame" in callgrind:
    late["instructions_per_frame"] = callgrind["garage_frame"]["ir_per_frame"]

def top_of(annotate, frames, limit=15, skip=("CallgrindFrames", "Engine::Step")):
    """The first functions of a callgrind_annotate listing, per frame."""
    rows = []
    for line in read_lines(annotate):
        m = re.match(r"\s*([\d,]+)\s+\(\s*([\d.]+)%\)\s+(\S.*)$", line)
        if not m or "PROGRAM TOTALS" in line:
            continue
        name = re.sub(r"\s*\[/.*\]$", "", m.group(3))
        name = name.split(":", 1)[1] if ":" in name and not name.startswith("???") else name
        name = re.sub(r"^\?\?\?:", "", name)
        name = re.sub(r"\(.*", "", name)
        if not name or any(t in name for t in skip):
            continue
        if any(t["function"] == name for t in rows):
            continue
        rows.append({"function": name, "ir_per_frame": int(m.group(1).replace(",", "")) / frames,
                     "percent": float(m.group(2))})
        if len(rows) >= limit:
            break
    return rows


top_functions = top_of(os.path.join(parts, "garage_frame.annotate.txt"),
                       callgrind.get("garage_frame", {}).get("frames", 1))
# Exclusive costs at 10 000 cars: where the biggest frame goes.
top_10000 = top_of(os.path.join(parts, "stress_c10000.annotate.txt"),
                   callgrind.get("stress_c10000_w1", {}).get("frames", 1), limit=20)

# Scale curve.
def stress_rows(benchmark):
    rows = []
    for b in by_file.get("bench_garage", []):
        m = re.match(benchmark + r"/cars:(\d+)/workers:(\d+)", b["name"])
        if m:
            rows.append({"cars": int(m.group(1)), "workers": int(m.group(2)), "mean_ms": ms(b["mean_us"]),
                         "p99_ms": ms(b["p99_us"]), "allocs_per_frame": b.get("allocs_per_frame"),
                         "workers_busy": b.get("workers_busy"), "errors": b.get("errors")})
    return rows


touching = stress_rows("BM_GarageStressTouching")
for r in touching:
    ir = callgrind.get("stress_touching_c%d_w%d" % (r["cars"], r["workers"]))
    if ir:
        r["instructions_per_frame"] = ir["ir_per_frame"]
touching.sort(key=lambda r: r["cars"])


scale = stress_rows("BM_GarageStress")
for r in scale:
    ir = callgrind.get("stress_c%d_w%d" % (r["cars"], r["workers"]))
    if ir:
        r["instructions_per_frame"] = ir["ir_per_frame"]
scale.sort(key=lambda r: (r["workers"], r["cars"]))
cell = {(r["cars"], r["workers"]): r for r in scale}
idle = stress_rows("BM_GarageStressIdle")
idle.sort(key=lambda r: (r["cars"], r["workers"]))
idle_cell = {(r["cars"], r["workers"]): r for r in idle}


def marginal(series, key):
    """Cost added per unit between consecutive points of [(x, row)]."""
    out_ = []
    for (x0, r0), (x1, r1) in zip(series, series[1:]):
        if r0.get(key) is not None and r1.get(key) is not None:
            out_.append({"from": x0, "to": x1, "per_unit": (r1[key] - r0[key]) / (x1 - x0)})
    return out_


def fit_bilinear(rows):
    """Least squares of mean_ms = a + b*cars + c*workers + d*cars*workers."""
    if len(rows) < 5:
        return None
    xs = [[1.0, r["cars"], r["workers"], r["cars"] * r["workers"]] for r in rows]
    ys = [r["mean_ms"] for r in rows]
    n = 4
    # Relative errors count: the small configurations weigh as much as the large ones.
    ws = [1.0 / (y * y) for y in ys]
    ata = [[sum(w * x[i] * x[j] for x, w in zip(xs, ws)) for j in range(n)] for i in range(n)]
    aty = [sum(w * x[i] * y for x, y, w in zip(xs, ys, ws)) for i in range(n)]
    # Gauss-Jordan on the normal equations (scaled columns keep it well conditioned enough here).
    m = [row[:] + [v] for row, v in zip(ata, aty)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        if abs(m[c][c]) < 1e-30:
            return None
        for r in range(n):
            if r != c:
                f = m[r][c] / m[c][c]
                m[r] = [a - f * b for a, b in zip(m[r], m[c])]
    coef = [m[i][n] / m[i][i] for i in range(n)]
    residuals = [(sum(c * v for c, v in zip(coef, x)) - y) / y for x, y in zip(xs, ys)]
    return {"base_ms": coef[0], "per_car_ms": coef[1], "per_worker_ms": coef[2], "per_worker_car_ms": coef[3],
            "max_relative_residual": max(abs(r) for r in residuals)}


growth = {}
if scale:
    for w in sorted({r["workers"] for r in scale}):
        series = sorted(((r["cars"], r) for r in scale if r["workers"] == w))
        growth["per_car_ms_at_%d_workers" % w] = marginal(series, "mean_ms")
    for c in sorted({r["cars"] for r in scale}):
        series = sorted(((r["workers"], r) for r in scale if r["cars"] == c))
        growth["per_worker_ms_at_%d_cars" % c] = marginal(series, "mean_ms")
    growth["fit"] = fit_bilinear(scale)
# The idle workers' look for work: what an idle worker adds, and that per car.
scan = []
for c in sorted({r["cars"] for r in idle}):
    ws = sorted(r["workers"] for r in idle if r["cars"] == c)
    if len(ws) >= 2:
        lo, hi = idle_cell[(c, ws[0])], idle_cell[(c, ws[-1])]
        per_worker = (hi["mean_ms"] - lo["mean_ms"]) / (ws[-1] - ws[0])
        scan.append({"cars": c, "workers_from": ws[0], "workers_to": ws[-1], "per_idle_worker_ms": per_worker,
                     "per_idle_worker_and_car_ns": per_worker * 1e6 / c})
growth["idle_scan"] = scan
ir_cars = sorted((r["cars"], r) for r in scale if r["workers"] == 1 and "instructions_per_frame" in r)
ir_workers = sorted((r["workers"], r) for r in scale if r["cars"] == 100 and "instructions_per_frame" in r)
growth["instructions_per_car_at_1_worker"] = marginal(ir_cars, "instructions_per_frame")
growth["instructions_per_worker_at_100_cars"] = marginal(ir_workers, "instructions_per_frame")

# Rendering.
render = []
for exe, cores in (("bench_garage_render_one_core", "one core, pinned (taskset; LP_NUM_THREADS=1)"),
                   ("bench_garage_render_all_cores", "every core, not pinned (Mesa's default)")):
    for b in by_file.get(exe, []):
        m = re.match(r"BM_GarageRender/w:(\d+)/h:(\d+)(?:/auto:(\d))?", b["name"])
        if m and "fps" in b:
            level = int(b.get("quality", 0))
            render.append({"width": int(m.group(1)), "height": int(m.group(2)), "cores": cores, "fps": b["fps"],
                           "auto": m.group(3) == "1",
                           "quality": ("full", "reduced shadows", "no shadows")[min(max(level, 0), 2)],
                           "frame_ms": b["real_time"] if b.get("time_unit") == "ms" else None,
                           "cpu_ms": b.get("cpu_ms") if cores.startswith("one") else None,
                           "draw_calls": b.get("draw_calls"), "output": b.get("label"),
                           "shadow_casters": b.get("shadow_casters"),
                           "shadow_casters_drawn": b.get("shadow_casters_drawn")})

# Start-up.
load = find("bench_garage", "BM_GarageLoad")
first = jsonl(os.path.join(parts, "first_frame.jsonl"))
runs = [(r["end_ns"] - r["start_ns"]) / 1e6 for r in jsonl(os.path.join(parts, "roadside_first_frame.jsonl"))]
startup = {"scene_load_ms": load["real_time"] if load else None}
if first:
    for key in ("launch_to_main_ms", "scene_load_ms", "open_output_ms", "first_frame_ms", "launch_to_first_frame_ms"):
        startup["first_frame_" + key] = statistics.median(r[key] for r in first)
    startup["first_frame_output"] = first[0].get("output")
    startup["first_frame_runs"] = len(first)
if runs:
    startup["roadside_first_frame_and_exit_ms"] = statistics.median(runs)
    startup["roadside_runs"] = len(runs)

# Memory.
memory = None
def failed(lines):
    return any("exited with non-zero status" in l or "terminated by signal" in l for l in lines)


# A run that failed proves nothing about memory: its figure stays out (run.sh notes the failure).
time_lines = read_lines(os.path.join(parts, "memory.time"))
rss = [int(l.split(":")[1]) for l in time_lines if "Maximum resident set size" in l and not failed(time_lines)]
if rss:
    wall = [l.split("):")[-1].strip() for l in time_lines if "Elapsed (wall clock)" in l]
    memory = {"max_rss_mb": rss[0] / 1024.0, "wall": wall[0] if wall else None, "frames": 36000,
              "autoplay": [l for l in read_lines(os.path.join(out, "autoplay.log")) if l.startswith(("autoplay:", "garage:"))]}

memory_window = None
time_lines = read_lines(os.path.join(parts, "memory_window.time"))
rss = [int(l.split(":")[1]) for l in time_lines if "Maximum resident set size" in l and not failed(time_lines)]
if rss:
    memory_window = {"max_rss_mb": rss[0] / 1024.0, "frames": 1200}

notes = read_lines(os.path.join(parts, "notes.txt"))


# ---- targets -----------------------------------------------------------------------------------------
def target(what, value, unit, limit, ok, detail=""):
    return {"figure": what, "value": value, "unit": unit, "target": limit,
            "met": None if value is None else bool(ok(value)), "detail": detail}


render_small = next((r for r in render if r["width"] == 540 and r["cores"].startswith("one") and not r["auto"]), None)
render_small_auto = next((r for r in render if r["width"] == 540 and r["cores"].startswith("one") and r["auto"]), None)
stress_1000 = cell.get((1000, 1))
stress_10000 = cell.get((10000, 1))
per_car_rise = None
if stress_1000 and stress_10000:
    per_car_rise = (stress_10000["mean_ms"] / 10000) / (stress_1000["mean_ms"] / 1000) - 1
touching_cell = {r["cars"]: r for r in touching if r["workers"] == 1}
touching_1000, touching_10000 = touching_cell.get(1000), touching_cell.get(10000)
touching_rise = None
if touching_1000 and touching_10000:
    touching_rise = (touching_10000["mean_ms"] / 10000) / (touching_1000["mean_ms"] / 1000) - 1
first_frame_s = startup.get("roadside_first_frame_and_exit_ms")
targets = [
    target("Late-step garage frame, mean (headless: logic, physics, navigation)",
           ms(late["mean_us"]) if late else None, "ms", "< 0.05 ms", lambda v: v < 0.05,
           "p99 %.3f ms" % ms(late["p99_us"]) if late else ""),
    target("1000-car stress frame, mean (1000 customer cars, 1 worker)",
           stress_1000["mean_ms"] if stress_1000 else None, "ms", "<= 2.0 ms", lambda v: v <= 2.0,
           "p99 %.2f ms; one core, pinned" % stress_1000["p99_ms"] if stress_1000 else ""),
    target("10 000-car stress frame, mean (1 worker)",
           stress_10000["mean_ms"] if stress_10000 else None, "ms", "<= 25 ms", lambda v: v <= 25,
           "p99 %.2f ms; one core, pinned" % stress_10000["p99_ms"] if stress_10000 else ""),
    target("Wall time per car, 10 000 cars against 1000", 100 * per_car_rise if per_car_rise is not None else None,
           "% more", "<= 20% more", lambda v: v <= 20,
           "%.2f µs against %.2f µs a car" % (1000 * stress_10000["mean_ms"] / 10000, 1000 * stress_1000["mean_ms"] / 1000)
           if per_car_rise is not None else ""),
    target("— the same cars touching: 1000 cars", touching_1000["mean_ms"] if touching_1000 else None, "ms",
           "<= 2.0 ms", lambda v: v <= 2.0,
           "p99 %.2f ms; one core, pinned" % touching_1000["p99_ms"] if touching_1000 else ""),
    target("— touching: 10 000 cars", touching_10000["mean_ms"] if touching_10000 else None, "ms", "<= 25 ms",
           lambda v: v <= 25, "p99 %.2f ms; one core, pinned" % touching_10000["p99_ms"] if touching_10000 else ""),
    target("— touching: wall time per car, 10 000 against 1000",
           100 * touching_rise if touching_rise is not None else None, "% more", "<= 20% more", lambda v: v <= 20,
           "%.2f µs against %.2f µs a car" % (1000 * touching_10000["mean_ms"] / 10000,
                                               1000 * touching_1000["mean_ms"] / 1000)
           if touching_rise is not None else ""),
    target("Frames per second at 540x960, software renderer, full quality (shadows on)",
           render_small["fps"] if render_small else None, "fps", ">= 60", lambda v: v >= 60,
           "whole frames: logic + drawing; one core, pinned"),
    target("— the same with automatic quality (as a window plays)",
           render_small_auto["fps"] if render_small_auto else None, "fps", ">= 60", lambda v: v >= 60,
           "one core, pinned; settled at %s" % render_small_auto["quality"] if render_small_auto else ""),
    # The first frame itself: the game's own launch is timed to its exit after frame 1, which adds
    # the teardown, so it stands beside as an upper bound.
    target("Launch to first frame on screen (the runner's start in-process, windowed under Xvfb)",
           startup["first_frame_launch_to_first_frame_ms"] / 1000.0 if "first_frame_launch_to_first_frame_ms" in startup
           else None, "s", "<= 0.25 s", lambda v: v <= 0.25,
           "the game launched to its exit after frame 1: %.3f s" % (first_frame_s / 1000.0) if first_frame_s else ""),
    target("Peak resident memory, windowed run (20 s of the garage under Xvfb)",
           memory_window["max_rss_mb"] if memory_window else None, "MB", "<= 120 MB", lambda v: v <= 120,
           "automatic quality, Mesa's default threads"),
    target("Peak resident memory, 10-minute headless autoplay", memory["max_rss_mb"] if memory else None, "MB",
           "<= 120 MB", lambda v: v <= 120),
]

report = {"targets": targets, "late_frame": late, "late_frame_top_functions": top_functions, "scale": scale,
          "scale_idle_workers": idle, "scale_touching": touching, "top_functions_10000_cars": top_10000,
          "memory_window": memory_window,
          "growth": growth, "render": render, "startup": startup, "memory": memory, "callgrind": callgrind,
          "notes": notes, "benchmarks": merged["benchmarks"], "context": merged["context"]}
with open(os.path.join(out, "report.json"), "w") as f:
    json.dump(report, f, indent=1)


# ---- report.md -----------------------------------------------------------------------------------------
def fmt(v, digits=3):
    if v is None:
        return "—"
    if isinstance(v, float):
        return ("%." + str(digits) + "f") % v
    return str(v)


def revision():
    try:
        return subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True,
                              check=False).stdout.strip() or "?"
    except OSError:
        return "?"


ctx = merged["context"] or {}
cpu = "?"
for line in read_lines("/proc/cpuinfo"):
    if line.startswith("model name"):
        cpu = line.split(":", 1)[1].strip()
        break
md = []
md.append("# Benchmark report\n")
md.append("Machine: %s, %s cores (%s); revision %s; %s. The one-core figures ran pinned to one core "
          "(taskset), the software renderer being Mesa's llvmpipe.\n" %
          (cpu, ctx.get("num_cpus", os.cpu_count()), platform.platform(), revision(), ctx.get("date", "")))
md.append("## Targets\n")
md.append("| figure | measured | target | met | |\n|---|---|---|---|---|")
for t in targets:
    met = "—" if t["met"] is None else ("yes" if t["met"] else "**no**")
    md.append("| %s | %s %s | %s | %s | %s |" % (t["figure"], fmt(t["value"]), t["unit"] if t["value"] is not None else "",
                                              t["target"], met, t["detail"]))
md.append("")

md.append("## Late-step garage frame\n")
md.append("The saved game at the last step with every zone bought; the lay-bys full, the stations busy, both "
          "workers serving; a stand-in for the player tows each broken-down car straight to a free station "
          "between frames. Headless, one core, %s frames after a simulated minute.\n" % fmt(late and late["frames"]))
if late:
    md.append("| mean | median | p99 | worst | instructions / frame | heap allocations / frame | frames without one "
              "| customers | workers busy |\n|---|---|---|---|---|---|---|---|---|")
    md.append("| %s ms | %s ms | %s ms | %s ms | %s | %s | %s%% | %s | %s |" % (
        fmt(ms(late["mean_us"])), fmt(ms(late["p50_us"])), fmt(ms(late["p99_us"])), fmt(ms(late["max_us"])),
        "{:,.0f}".format(late["instructions_per_frame"]) if "instructions_per_frame" in late else "—",
        fmt(late["allocs_per_frame"], 2), fmt(100 * late["alloc_free_frames"], 1), fmt(late["customers"], 1),
        fmt(late["workers_busy"], 2)))
    md.append("")
def top_function_table(title, rows):
    """A callgrind top-functions table: name, instructions per frame and share."""
    md.append(title + "\n")
    md.append("| function | instructions / frame | share |\n|---|---|---|")
    for t in rows:
        md.append("| `%s` | {:,.0f} | %.1f%% |".format(t["ir_per_frame"]) % (t["function"], t["percent"]))
    md.append("")


if top_functions:
    top_function_table("Where the instructions go (callgrind, inclusive, per frame):", top_functions)

md.append("## Scale curve\n")
md.append("The same garage with C customer cars on an open field beside the lot, and W workers: half the cars "
          "break down and wait, smoking, in rows on the field's west half; the other half drive about its east "
          "half (each half 40 m² a car, as the garage keeps its road apart from its lay-bys); 240 frames after 5 "
          "simulated seconds, one core. The stand-in keeps the four stations busy, so the workers mostly serve.\n")
if scale:
    cars = sorted({r["cars"] for r in scale})
    workers = sorted({r["workers"] for r in scale})
    md.append("| mean ms (p99) | " + " | ".join("%d cars" % c for c in cars) + " |")
    md.append("|---|" + "---|" * len(cars))
    for w in workers:
        row = ["%d worker%s" % (w, "" if w == 1 else "s")]
        for c in cars:
            r = cell.get((c, w))
            row.append("%s (%s)" % (fmt(r["mean_ms"], 2), fmt(r["p99_ms"], 2)) if r else "—")
        md.append("| " + " | ".join(row) + " |")
    md.append("")
    if any("instructions_per_frame" in r for r in scale):
        md.append("Instructions per frame (callgrind, 30 frames each; 10 at 10 000 cars: the game looks over the whole "
                  "scene every half second, once in 30 frames, so the 10-frame figure may count that look three "
                  "times as often as the others):\n")
        md.append("| cars | workers | instructions / frame |\n|---|---|---|")
        for r in scale:
            if "instructions_per_frame" in r:
                md.append("| %d | %d | {:,.0f} |".format(r["instructions_per_frame"]) % (r["cars"], r["workers"]))
        md.append("")
    if touching:
        md.append("Cars that touch: the drivers roam the whole field, among the waiting rows, at a crowded "
                  "road's density (12 m² a car), so they shove each other and the waiting cars about:\n")
        md.append("| cars | workers | mean ms (p99) | instructions / frame |\n|---|---|---|---|")
        for r in touching:
            md.append("| %d | %d | %s (%s) | %s |" % (r["cars"], r["workers"], fmt(r["mean_ms"], 2), fmt(r["p99_ms"], 2),
                                                   "{:,.0f}".format(r["instructions_per_frame"])
                                                   if "instructions_per_frame" in r else "—"))
        md.append("")
    if top_10000:
        top_function_table("Where a 10 000-car frame's instructions go (callgrind, exclusive, per frame):", top_10000)
    if idle:
        md.append("With nothing towed in, every worker idle and looking for work on every frame:\n")
        md.append("| cars | workers | mean ms (p99) |\n|---|---|---|")
        for r in idle:
            md.append("| %d | %d | %s (%s) |" % (r["cars"], r["workers"], fmt(r["mean_ms"], 2), fmt(r["p99_ms"], 2)))
        md.append("")
    md.append("Growth, as the cost one more car (or worker) adds between neighbouring points; a linear cost "
              "keeps it level from one decade to the next. Timings on a shared machine wander by 10–20%; "
              "the instruction counts do not.\n")
    labels = {"per_car_ms_at_": ("per car", "µs"), "per_worker_ms_at_": ("per worker", "µs"),
              "instructions_per_car_at_": ("instructions per car", ""),
              "instructions_per_worker_at_": ("instructions per worker", "")}
    for key, rows in growth.items():
        if key in ("fit", "idle_scan") or not rows:
            continue
        label = next(((name, unit, key[len(prefix):].replace("_", " ")) for prefix, (name, unit) in labels.items()
                      if key.startswith(prefix)), (key, "", ""))
        name, unit, where = label
        where = re.sub(r"^(\d+) (worker|car)s$", lambda m: m.group(0) if m.group(1) != "1" else "1 " + m.group(2), where)
        values = ["%d→%d: %s%s" % (r["from"], r["to"],
                                   "{:,.0f}".format(r["per_unit"]) if not unit else fmt(r["per_unit"] * 1000, 1),
                                   " " + unit if unit else "") for r in rows]
        md.append("- %s, %s: %s" % (name, where, "; ".join(values)))
    for r in growth.get("idle_scan", []):
        md.append("- an idle worker's look for work among %d cars (%d→%d idle workers): %s µs a worker, %s ns a "
                  "worker and car" % (r["cars"], r["workers_from"], r["workers_to"],
                                      fmt(r["per_idle_worker_ms"] * 1000, 1), fmt(r["per_idle_worker_and_car_ns"], 1)))
    fit = growth.get("fit")
    if fit:
        md.append("- least squares over the busy grid, mean = a + b·cars + c·workers + d·cars·workers: a = %s ms, "
                  "b = %s µs per car, c = %s µs per worker, d = %s ns per worker and car; largest relative "
                  "residual %s%%" % (
                      fmt(fit["base_ms"]), fmt(fit["per_car_ms"] * 1e3, 2), fmt(fit["per_worker_ms"] * 1e3, 2),
                      fmt(fit["per_worker_car_ms"] * 1e6, 2), fmt(100 * fit["max_relative_residual"], 1)))
    md.append("")

md.append("## Rendering\n")
outputs = sorted({r["output"] for r in render if r.get("output")})
md.append("Whole frames of the late-step garage (logic and drawing), drawn by the software renderer (%s), "
          "each finished with a pixel read. " % ("; ".join(outputs) if outputs else "output unknown") +
          "Automatic quality is what a windowed run does: the renderer steps down (reduced shadows, then none) "
          "while most frames miss 60 fps; measured once it has settled. CPU ms counts every "
          "thread of the game, the rasteriser's too, but not the X server's (one-core runs only).\n")
if render:
    md.append("| size | cores | quality | frames per second | ms per frame | CPU ms per frame | draw calls "
              "| shadow casters (drawn) |\n|---|---|---|---|---|---|---|---|")
    for r in render:
        quality = ("automatic → " if r["auto"] else "") + r["quality"]
        casters = "%s (%s)" % (fmt(r["shadow_casters"], 0), fmt(r["shadow_casters_drawn"], 0)) \
            if r.get("shadow_casters") else "—"
        md.append("| %d×%d | %s | %s | %s | %s | %s | %s | %s |" % (
            r["width"], r["height"], r["cores"], quality, fmt(r["fps"], 1), fmt(r["frame_ms"], 2),
            fmt(r["cpu_ms"], 2), fmt(r["draw_calls"], 0), casters))
    md.append("")
render_ir = [(label, callgrind[name]["ir_per_frame"]) for name, label in
             (("render_q2", "no shadows (where automatic quality settles here)"), ("render_q0", "full quality"))
             if name in callgrind]
if render_ir:
    md.append("Instructions per frame at 540×960 under callgrind, every thread (10 frames): " +
              "; ".join("%s %s M" % (label, fmt(ir / 1e6, 1)) for label, ir in render_ir) + ".\n")

md.append("## Start-up\n")
md.append("| figure | median |\n|---|---|")
md.append("| the game: launch of `roadside --scene garage --frames 1` (windowed, under Xvfb) to its exit after "
          "frame 1 (%s runs) | %s ms |" % (startup.get("roadside_runs", 0), fmt(startup.get("roadside_first_frame_and_exit_ms"), 1)))
md.append("| in-process (%s, %s runs): launch to first frame read back | %s ms |" % (
    startup.get("first_frame_output", "—"), startup.get("first_frame_runs", 0),
    fmt(startup.get("first_frame_launch_to_first_frame_ms"), 1)))
md.append("| — of which launch to main() | %s ms |" % fmt(startup.get("first_frame_launch_to_main_ms"), 1))
md.append("| — of which loading the garage (from main) | %s ms |" % fmt(startup.get("first_frame_scene_load_ms"), 1))
md.append("| — of which opening the window | %s ms |" % fmt(startup.get("first_frame_open_output_ms"), 1))
md.append("| — of which the first frame | %s ms |" % fmt(startup.get("first_frame_first_frame_ms"), 1))
md.append("| scene load alone (BM_GarageLoad: files, objects, creation hooks, navmesh) | %s ms |" % fmt(startup.get("scene_load_ms"), 1))
md.append("")

md.append("## Memory\n")
if memory:
    md.append("`roadside --headless --autoplay --scene garage --frames 36000`: peak resident %s MB, wall time %s.\n" %
              (fmt(memory["max_rss_mb"], 1), memory["wall"]))
    for line in memory["autoplay"][-4:]:
        md.append("    " + line)
    md.append("")
else:
    md.append("Not measured.\n")
if memory_window:
    md.append("Windowed (`roadside --scene garage --frames 1200` under Xvfb, automatic quality, Mesa's default "
              "threads): peak resident %s MB.\n" % fmt(memory_window["max_rss_mb"], 1))

if notes:
    md.append("## Notes\n")
    for n in notes:
        md.append("- " + n)
    md.append("")

md.append("## Every benchmark\n")
md.append("| executable | benchmark | real time | CPU time |\n|---|---|---|---|")
for b in merged["benchmarks"]:
    md.append("| %s | %s | %.3f %s | %.3f %s |" % (b["executable"], b["name"], b["real_time"], b["time_unit"],
                                                 b["cpu_time"], b["time_unit"]))
with open(os.path.join(out, "report.md"), "w") as f:
    f.write("\n".join(md) + "\n")
print("report: %s" % os.path.join(out, "report.md"))
