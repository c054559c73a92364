#!/usr/bin/env python3
"""A newcomer plays the first job through the window system: real pointer presses and drags sent
with xdotool to the game's window under Xvfb, from an empty save to the first purchase.

The player knows nothing of the game but what the screen shows: it presses the big green PLAY
button, then looks for the guide's pink pointer and drives towards it with the on-screen stick
(press below the truck, drag towards the pointer), lets go once the pointer sits on the truck and
waits there until the pointer moves on. It reads the save only to time the first money and the
first purchase. Each new instruction card is captured as a PNG.

usage: newcomer.py RUNNER DATA_DIR OUT_DIR [--limit SECONDS] [--fresh]
(--fresh empties DATA_DIR and OUT_DIR first.)
Run it under `xvfb-run -a -s "-screen 0 540x960x24"`.
"""
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

W, H = 540, 960
TRUCK = (270, 468)    # where the camera keeps the truck, in pixels from the top-left
STICK = (270, 700)    # where the finger goes down: below the truck, clear of the guide's card
DRAG = 80             # pixels the finger drags the stick


def sh(*args):
    return subprocess.run(args, check=True, capture_output=True).stdout


def capture():
    """The screen as rows of (r, g, b) bytes, from xwd (ZPixmap, 32 bits per pixel)."""
    data = sh("xwd", "-root", "-silent")
    hdr = struct.unpack(">25I", data[:100])
    header_size, width, height = hdr[0], hdr[4], hdr[5]
    byte_order, bpp, bpl, ncolors = hdr[7], hdr[11], hdr[12], hdr[19]
    if bpp != 32:
        raise SystemExit(f"newcomer: xwd gave {bpp} bits per pixel, expected 32")
    off = header_size + ncolors * 12
    px = data[off:off + bpl * height]
    return width, height, bpl, px, byte_order


def pixel(img, x, y):
    width, height, bpl, px, order = img
    i = y * bpl + x * 4
    if order == 0:  # LSB first: B, G, R, X
        return px[i + 2], px[i + 1], px[i]
    return px[i + 1], px[i + 2], px[i + 3]


def save_png(img, path):
    width, height, bpl, px, order = img
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(img, x, y))
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def find(img, test, step=2):
    """Pixels (x, y) matching `test`, on a grid of `step`."""
    width, height = img[0], img[1]
    return [(x, y) for y in range(0, height, step) for x in range(0, width, step) if test(*pixel(img, x, y))]


# The pink of the pointer as 32-bit pixels, B G R X in memory (LSB first): found at the speed of
# the regular-expression engine, so the player looks again several times a second.
PINK = re.compile(rb"[\xaa-\xff][\x00-\x59][\xd8-\xff].", re.S)


def find_pink(img):
    width, height, bpl, px, order = img
    found = []
    for m in PINK.finditer(px):
        i = m.start()
        if i % 4 == 0:
            found.append(((i % bpl) // 4, i // bpl))
    return found


def is_pink(r, g, b):  # the guide's pointer, #ff2bd6
    return r > 215 and g < 90 and b > 170


def is_play_green(r, g, b):  # the PLAY button, #7bd84a
    return abs(r - 0x7b) < 14 and abs(g - 0xd8) < 14 and abs(b - 0x4a) < 14


def card_signature(img):
    """A coarse fingerprint of the instruction card at the bottom: changes when its line does."""
    sig = []
    for y in range(850, 930, 3):
        for x in range(40, 500, 3):
            r, g, b = pixel(img, x, y)
            sig.append(1 if r > 200 and g > 200 and b > 200 else 0)
    return sig


class Finger:
    def __init__(self):
        self.down = False

    def press(self, x, y):
        sh("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
        self.down = True
        # A drag in the same instant as the press can reach the game before the press does.
        time.sleep(0.05)
        self.wiggle = 0

    def move(self, x, y):
        # A finger is never quite still: a pixel either way keeps the drag alive, as a move to
        # the very same spot sends the game nothing.
        self.wiggle = 1 - getattr(self, "wiggle", 0)
        sh("xdotool", "mousemove", str(int(x) + self.wiggle), str(int(y)))

    def lift(self):
        if self.down:
            sh("xdotool", "mouseup", "1")
            self.down = False

    def click(self, x, y):
        sh("xdotool", "mousemove", str(x), str(y), "click", "1")


def read_prefs(data_dir):
    try:
        with open(os.path.join(data_dir, "prefs.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def main():
    runner, data_dir, out_dir = sys.argv[1:4]
    limit = float(sys.argv[sys.argv.index("--limit") + 1]) if "--limit" in sys.argv else 300.0
    if "--fresh" in sys.argv:
        shutil.rmtree(data_dir, ignore_errors=True)
        shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(data_dir, exist_ok=True)
    log = open(os.path.join(out_dir, "game.log"), "w")
    trace = open(os.path.join(out_dir, "player.log"), "w")  # what the player saw and did
    game = subprocess.Popen([runner, "--data-dir", data_dir, "--scene", "garage"], stdout=log, stderr=subprocess.STDOUT)
    finger = Finger()
    shots = []  # (file name, capture), written once the run is over
    result = {"firstMoney": None, "firstPurchase": None, "cards": 0}
    try:
        # The title: wait for the green PLAY button and press it.
        start = time.time()
        while True:
            if game.poll() is not None:
                raise SystemExit("newcomer: the game quit on the title")
            if time.time() - start > 60:
                raise SystemExit("newcomer: no PLAY button within 60 s")
            img = capture()
            green = find(img, is_play_green, 4)
            if len(green) > 200:
                xs = sorted(p[0] for p in green)
                ys = sorted(p[1] for p in green)
                save_png(img, os.path.join(out_dir, "00-title.png"))
                finger.click(xs[len(xs) // 2], ys[len(ys) // 2])
                break
            time.sleep(0.3)
        played = time.time()
        last_sig, stop_radius, arrived_at, arrived_target = None, 26, None, None
        last_look = last_every = 0.0
        while True:
            now = time.time() - played
            if game.poll() is not None:
                raise SystemExit("newcomer: the game quit")
            prefs = read_prefs(data_dir)
            income = prefs.get("Income", prefs.get("income", 0))
            if result["firstMoney"] is None and isinstance(income, int) and income > 0:
                result["firstMoney"] = round(now, 1)
            if prefs.get("CurrentSequenceStep", 0) >= 4:
                result["firstPurchase"] = round(now, 1)
                finger.lift()
                time.sleep(1.5)
                shots.append(("99-first-purchase.png", capture()))
                break
            if now > limit:
                raise SystemExit(f"newcomer: no first purchase within {limit:.0f} s of PLAY "
                                 f"(first money at {result['firstMoney']})")
            img = capture()
            if os.environ.get("NEWCOMER_EVERY") and time.time() - last_every > float(os.environ["NEWCOMER_EVERY"]):
                last_every = time.time()
                shots.append((f"t{now:05.1f}.png", img))
            if time.time() - last_look > 0.5:
                last_look = time.time()
                sig = card_signature(img)
                if sig != last_sig and sum(sig) > 20:
                    result["cards"] += 1
                    shots.append((f"{result['cards']:02d}-card.png", img))
                    last_sig = sig
            pink = find_pink(img)
            if len(pink) < 6:
                finger.lift()
                time.sleep(0.15)
                continue
            # The bouncing arrow points down with its tip at its lowest pixel; an arrow at the
            # screen's edge only says which way.
            cx = sum(p[0] for p in pink) / len(pink)
            cy = sum(p[1] for p in pink) / len(pink)
            at_edge = cx < 70 or cx > W - 70 or cy < 230 or cy > 800
            tx, ty = (cx, cy) if at_edge else (cx, max(p[1] for p in pink) + 4)
            dx, dy = tx - TRUCK[0], ty - TRUCK[1]
            dist = math.hypot(dx, dy)
            trace.write(f"{now:6.1f} pink {len(pink):4d} at ({tx:4.0f},{ty:4.0f}) edge {int(at_edge)} dist {dist:4.0f} stop {stop_radius}\n")
            if not at_edge and dist < stop_radius:
                # There: let go and wait for the pointer to move on. Still there after a while,
                # the truck is not quite on the spot, so aim closer.
                finger.lift()
                if arrived_target is None or math.hypot(tx - arrived_target[0], ty - arrived_target[1]) > 12:
                    arrived_at, arrived_target = time.time(), (tx, ty)
                elif time.time() - arrived_at > 2.0 and stop_radius > 8:
                    stop_radius = max(8, stop_radius - 8)
                    arrived_at = time.time()
                time.sleep(0.1)
                continue
            if arrived_target and math.hypot(tx - arrived_target[0], ty - arrived_target[1]) > 40:
                stop_radius, arrived_target = 26, None
            k = DRAG / max(dist, 1e-3)
            if not finger.down:
                finger.press(*STICK)
            finger.move(STICK[0] + dx * k, STICK[1] + dy * k)
            if not at_edge and dist < 90:
                # Close: short nudges, letting the camera settle on the truck between them.
                time.sleep(0.12)
                finger.lift()
                time.sleep(0.3)
            else:
                time.sleep(0.03)
    finally:
        finger.lift()
        game.terminate()
        try:
            game.wait(10)
        except subprocess.TimeoutExpired:
            game.kill()
        log.close()
        trace.close()
        for name, img in shots:
            save_png(img, os.path.join(out_dir, name))
    prefs = read_prefs(data_dir)
    result["guideStep"] = prefs.get("GuideStep")
    with open(os.path.join(out_dir, "times.json"), "w") as f:
        json.dump(result, f)
    print(f"newcomer: first money {result['firstMoney']} s after PLAY, first purchase "
          f"{result['firstPurchase']} s after PLAY, {result['cards']} instruction cards, guide step "
          f"{result['guideStep']}")
    if result["guideStep"] != 7:
        raise SystemExit("newcomer: the guide did not end with the first purchase")


if __name__ == "__main__":
    main()
