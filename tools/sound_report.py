#!/usr/bin/env python3
"""Measures recordings made with `roadside --record-audio FILE.wav`.

    tools/sound_report.py garage.wav [puzzle.wav ...]

For each recording: its loudness (mean power of the 50 ms blocks above -70 dBFS, in dBFS) and a
table of the sounds started, one row per clip: how often, the peak and the RMS of the mix over
the sound's first 0.4 s (or its length), and how far that stands above the 0.3 s before it.
Looping beds (music, engine, fuel) are listed once with their level over the whole recording.
"""
import math
import sys
import wave
from array import array

BLOCK = 0.05
BEDS = {"Music", "Engine", "Fuel"}


def db(power):
    return 10 * math.log10(power) if power > 1e-12 else -120.0


def load(path):
    with wave.open(path) as w:
        rate, n = w.getframerate(), w.getnframes()
        data = array("h", w.readframes(n))
    mono_power = [((data[2 * i] / 32768.0) ** 2 + (data[2 * i + 1] / 32768.0) ** 2) / 2 for i in range(n)]
    peaks = [max(abs(data[2 * i]), abs(data[2 * i + 1])) / 32768.0 for i in range(n)]
    return rate, mono_power, peaks


def window(rate, power, peaks, t0, t1):
    a, b = max(0, int(t0 * rate)), min(len(power), int(t1 * rate))
    if b <= a:
        return -120.0, -120.0
    p = sum(power[a:b]) / (b - a)
    return db(p), 20 * math.log10(max(max(peaks[a:b]), 1e-6))


def report(path):
    rate, power, peaks = load(path)
    blocks = []
    step = int(BLOCK * rate)
    for a in range(0, len(power) - step, step):
        blocks.append(sum(power[a:a + step]) / step)
    loud = [b for b in blocks if db(b) > -70]
    loudness = db(sum(loud) / len(loud)) if loud else -120.0
    events = []
    with open(path + ".events.tsv") as f:
        next(f)
        for line in f:
            t, clip, channel, volume, length = line.rstrip("\n").split("\t")
            events.append((float(t), clip, channel, float(volume), float(length)))
    rows = {}
    for t, clip, channel, volume, length in events:
        if channel in BEDS:
            continue
        rms, peak = window(rate, power, peaks, t, t + min(max(length, 0.05), 0.4))
        bed, _ = window(rate, power, peaks, t - 0.3, t)
        r = rows.setdefault(clip, {"n": 0, "rms": [], "peak": [], "over": [], "channel": channel})
        r["n"] += 1
        r["rms"].append(rms)
        r["peak"].append(peak)
        r["over"].append(rms - bed)
    print(f"## {path}: {len(power) / rate:.1f} s, loudness {loudness:.1f} dBFS")
    print()
    print("| sound | channel | times | RMS dBFS | peak dBFS | above what played before, dB |")
    print("|---|---|---|---|---|---|")
    for clip, r in sorted(rows.items(), key=lambda kv: -kv[1]["n"]):
        med = lambda xs: sorted(xs)[len(xs) // 2]
        print(f"| {clip} | {r['channel']} | {r['n']} | {med(r['rms']):.1f} | {max(r['peak']):.1f} | {med(r['over']):+.1f} |")
    beds = sorted({(clip, channel) for _, clip, channel, _, _ in events if channel in BEDS})
    for clip, channel in beds:
        print(f"| {clip} (loop) | {channel} | 1 | — | — | — |")
    print()
    return loudness


if __name__ == "__main__":
    levels = [report(p) for p in sys.argv[1:]]
    if len(levels) == 2:
        print(f"Difference: {levels[1] - levels[0]:+.1f} dB ({sys.argv[2]} against {sys.argv[1]})")
