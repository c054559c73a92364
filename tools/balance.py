#!/usr/bin/python3
"""The balance report: the garage autoplay for a set of seeds, one run per core, charted.

    /usr/bin/python3 tools/balance.py RUNNER OUTDIR   (Debian's Python, which has python3-matplotlib) [--seeds 1-8] [--minutes 45]

Each run is `roadside --headless --autoplay --seed S` with `--samples` of the player stats, the
customer cars and the stations every 120 frames (2 simulated seconds). OUTDIR gets report.md and
its PNG charts: each step's time (median and range over the seeds), income and spend over time,
customers served per minute, and how long each station stands idle once it is there.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

TYPES = ",".join(["Player_Stats.income", "Vexa_TowableObject.dockedStation", "Vexa_TowableObject.isDocked",
                  "Vexa_TowableObject.isStaffTaskCompleted", "Vexa_TowableObject.hasPaid",
                  "Vexa_RepairStation.serviceType", "Station_Fuel.serviceType"])
STEP_LINE = re.compile(r"garage: (?:step (\d+) reached|playing from step (\d+)) at ([\d.]+) s")
SERVED_LINE = re.compile(r"customers served (\d+)")


def seeds_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out += range(int(a), int(b) + 1)
        else:
            out.append(int(part))
    return out


def run(runner, seed, minutes, work):
    data = os.path.join(work, f"data-{seed}")
    samples = os.path.join(work, f"samples-{seed}.jsonl")
    frames = int(minutes * 60 * 60)
    # The samples file stays small (a few MB): only the fields the charts read.
    res = subprocess.run([runner, "--headless", "--autoplay", "--seed", str(seed), "--frames", str(frames),
                          "--data-dir", data, "--samples", samples, TYPES],
                         capture_output=True, text=True, check=False)
    if res.returncode != 0:
        raise RuntimeError(f"seed {seed}: exit {res.returncode}\n{res.stderr}")
    steps = {int(m.group(1) or m.group(2)): float(m.group(3)) for m in STEP_LINE.finditer(res.stdout)}
    served = SERVED_LINE.search(res.stdout)
    return {"seed": seed, "steps": steps, "served": int(served.group(1)) if served else None,
            "samples": [json.loads(line) for line in open(samples)]}


def analyse(r):
    """Income and spend over time, payments per minute and station idle times from the samples."""
    times, earned, spent = [], [], []
    total_in = total_out = 0
    last_income = None
    paid_seen, paid_at = set(), []
    busy, present = {}, {}
    names = {}
    prev_t = None
    for s in r["samples"]:
        t = s["time"]
        dt = 0 if prev_t is None else t - prev_t
        prev_t = t
        stations, cars = [], []
        for o in s["objects"]:
            for c in o["components"]:
                if c["type"] == "Player_Stats":
                    income = c["fields"]["income"]
                    if last_income is not None:
                        d = income - last_income
                        total_in += max(d, 0)
                        total_out += max(-d, 0)
                    last_income = income
                elif c["type"] == "Vexa_TowableObject":
                    cars.append((o["id"], c["fields"]))
                else:
                    stations.append(o)
        times.append(t / 60)
        earned.append(total_in)
        spent.append(total_out)
        for cid, f in cars:
            if f.get("hasPaid") and cid not in paid_seen:
                paid_seen.add(cid)
                paid_at.append(t)
        for st in stations:
            sid = st["id"]
            names[sid] = st["path"].split("/")[-1]
            if not st["activeInTree"]:
                continue
            present[sid] = present.get(sid, 0) + dt
            if any(f.get("dockedStation") == sid and f.get("isDocked") and not f.get("isStaffTaskCompleted")
                   for _, f in cars):
                busy[sid] = busy.get(sid, 0) + dt
    idle = {names[k]: (present[k] - busy.get(k, 0)) / present[k] for k in present if present[k] > 60}
    return {"times": times, "earned": earned, "spent": spent, "paid_at": paid_at, "idle": idle}


def median_range(values):
    return statistics.median(values), min(values), max(values)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("runner")
    ap.add_argument("outdir")
    ap.add_argument("--seeds", default="1-8")
    ap.add_argument("--minutes", type=float, default=45)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args()
    os.makedirs(a.outdir, exist_ok=True)
    seeds = seeds_of(a.seeds)
    with tempfile.TemporaryDirectory() as work, ThreadPoolExecutor(max_workers=a.jobs) as pool:
        runs = list(pool.map(lambda s: run(a.runner, s, a.minutes, work), seeds))
    for r in runs:
        r.update(analyse(r))

    charts = []

    def save_chart(fig, title, name):
        fig.tight_layout()
        fig.savefig(os.path.join(a.outdir, name), dpi=110)
        charts.append((title, name))
        plt.close(fig)

    # 1. each step's time: from reaching step k to reaching step k + 1
    last = max(max(r["steps"]) for r in runs if r["steps"])
    step_rows = []
    fig, ax = plt.subplots(figsize=(8, 4))
    for k in range(last):
        d = [r["steps"][k + 1] - r["steps"][k] for r in runs if k in r["steps"] and k + 1 in r["steps"]]
        if not d:
            continue
        m, lo, hi = median_range([x / 60 for x in d])
        step_rows.append((k, m, lo, hi, len(d)))
        ax.bar(k, m, color="#3d8bff")
        ax.errorbar(k, m, yerr=[[m - lo], [hi - m]], color="black", capsize=4)
    ax.set_xlabel("step")
    ax.set_ylabel("minutes to finish the step")
    ax.set_title(f"Time each step takes (median, range over {len(runs)} seeds)")
    ax.set_xticks(range(last))
    save_chart(fig, "Each step's time", "step_times.png")

    # 2. income and spend over time
    fig, ax = plt.subplots(figsize=(8, 4))
    for i, r in enumerate(runs):
        ax.plot(r["times"], r["earned"], color="#58c65a", alpha=0.6, label="earned" if i == 0 else None)
        ax.plot(r["times"], r["spent"], color="#ef4a3a", alpha=0.6, label="spent" if i == 0 else None)
    ax.set_xlabel("minutes")
    ax.set_ylabel("$ (running total)")
    ax.set_title("Income earned and money spent over time, one line per seed")
    ax.legend()
    save_chart(fig, "Income and spend over time", "income_spend.png")

    # 3. customers served per minute
    minutes = int(a.minutes)
    per_min = [[0] * minutes for _ in runs]
    for i, r in enumerate(runs):
        for t in r["paid_at"]:
            if int(t // 60) < minutes:
                per_min[i][int(t // 60)] += 1
    med = [statistics.median(col) for col in zip(*per_min)]
    lo = [min(col) for col in zip(*per_min)]
    hi = [max(col) for col in zip(*per_min)]
    fig, ax = plt.subplots(figsize=(8, 4))
    ax.fill_between(range(minutes), lo, hi, color="#3d8bff", alpha=0.25, label="range")
    ax.plot(range(minutes), med, color="#3d8bff", label="median")
    ax.set_xlabel("minute")
    ax.set_ylabel("customers who paid")
    ax.set_title("Customers served per minute")
    ax.legend()
    save_chart(fig, "Customers served per minute", "served_per_minute.png")

    # 4. station idle time
    stations = sorted({k for r in runs for k in r["idle"]})
    idle_rows = []
    fig, ax = plt.subplots(figsize=(8, 4))
    for i, name in enumerate(stations):
        v = [r["idle"][name] * 100 for r in runs if name in r["idle"]]
        m, l, h = median_range(v)
        idle_rows.append((name, m, l, h))
        ax.bar(i, m, color="#f5c830")
        ax.errorbar(i, m, yerr=[[m - l], [h - m]], color="black", capsize=4)
    ax.set_xticks(range(len(stations)))
    ax.set_xticklabels(stations)
    ax.set_ylabel("% of its time with no car")
    ax.set_title("How long each station stands idle once it is there")
    save_chart(fig, "Station idle time", "station_idle.png")

    with open(os.path.join(a.outdir, "report.md"), "w") as out:
        out.write(f"# Balance report\n\nThe garage autoplay from an empty save, {len(runs)} seeds "
                  f"({a.seeds}), {a.minutes:g} simulated minutes each.\n\n")
        out.write("| seed | last step | reached at (min) | customers served |\n|---|---|---|---|\n")
        for r in runs:
            k = max(r["steps"]) if r["steps"] else -1
            out.write(f"| {r['seed']} | {k} | {r['steps'].get(k, 0) / 60:.1f} | {r['served']} |\n")
        out.write("\n| step | median minutes | shortest | longest | seeds |\n|---|---|---|---|---|\n")
        for k, m, l, h, n in step_rows:
            out.write(f"| {k} | {m:.1f} | {l:.1f} | {h:.1f} | {n} |\n")
        out.write("\n| station | idle % (median) | least | most |\n|---|---|---|---|\n")
        for name, m, l, h in idle_rows:
            out.write(f"| {name} | {m:.0f} | {l:.0f} | {h:.0f} |\n")
        for title, png in charts:
            out.write(f"\n## {title}\n\n![{title}]({png})\n")
    print(f"balance: {os.path.join(a.outdir, 'report.md')} ({len(runs)} seeds)")


if __name__ == "__main__":
    sys.exit(main())
