#!/usr/bin/env python3
"""The real program on an X server of its own with a window manager (openbox), as a user meets
the sender dialog: a new wall sender "Wand" taken over in the module selection, its dialog
opened, the first channel's name ("Wand1") typed into the name field of the second channel, and
then the other row of the key grid clicked with the mouse (quickly, and slowly with a pause
between press and release), or Return pressed in the name field. Each time the refusal "Es gibt
schon ein Objekt mit diesem Namen" must come in one box, however the box is dismissed (Return
or a click on its button), and the grid must stay on the second row.

The boxes are counted as the error windows ("Fehler") that appear; the highlighted cell of the grid is found in a photograph of the screen.

Arguments: the program, the screen photographer, the artifacts folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the shared helpers leave no compiled copy in the sources
from xprogram import (Display, attempts, check, failures, keys, start, visible_titles, wait_for,
                      wait_gone, wait_window, xdo)

PROGRAM, SCREEN_SHOT, ARTIFACTS = sys.argv[1:4]
TITLE = "ZVK6XXPC"
SENDER = "^RZ64 Sender$"
BOX = "^Fehler$"


def grab(display, path, box=None):
    env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb",
               ASAN_OPTIONS="detect_leaks=0")
    args = [SCREEN_SHOT, path] + [str(v) for v in (box or ())]
    return subprocess.run(args, env=env, timeout=60, capture_output=True).returncode == 0


def shot(display, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    grab(display, os.path.join(ARTIFACTS, name + ".png"))


def pixels(display, box, folder):
    """The rectangle (x, y, width, height) as rows of RGB triples, read from a PPM."""
    path = folder + "/box.ppm"
    if not grab(display, path, box):
        return None
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return [[tuple(data[pos + (y * width + x) * 3: pos + (y * width + x) * 3 + 3])
             for x in range(width)] for y in range(height)]


def geometry(display, window):
    values = {}
    for line in xdo(display, "getwindowgeometry", "--shell", window).splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            values[k] = int(v) if v.lstrip("-").isdigit() else v
    return values.get("X", 0), values.get("Y", 0), values.get("WIDTH", 0), values.get("HEIGHT", 0)


def bluish(p):
    r, g, b = p
    return b > 150 and b > r + 60 and b > g + 20


def highlight(display, window, folder):
    """The grid's highlighted cell in screen coordinates (left, top, right, bottom): the
    largest block of the selection colour in the dialog."""
    x0, y0, w, h = geometry(display, window)
    rows = pixels(display, (x0, y0, w, h), folder)
    if not rows:
        return None
    best = None
    for y, row in enumerate(rows):
        run = [x for x, p in enumerate(row) if bluish(p)]
        if len(run) < 40:
            continue
        left, right = run[0], run[-1]
        if best and best[3] == y - 1 and abs(best[0] - left) < 3:
            best = (best[0], best[1], max(best[2], right), y)
        elif not best or (best[3] - best[1]) < 8:
            best = (left, y, right, y)
    if not best or best[3] - best[1] < 8:
        return None
    return (x0 + best[0], y0 + best[1], x0 + best[2], y0 + best[3])


def white_runs_above(display, x, top, folder, height=200):
    """The white stretches (fields) straight above (x, top), nearest first, as (top, bottom)."""
    rows = pixels(display, (x, top - height, 1, height), folder)
    runs, inside = [], None
    for y in range(height - 1, -1, -1):
        white = rows[y][0] == (255, 255, 255)
        if white and inside is None:
            inside = y
        elif not white and inside is not None:
            runs.append((top - height + y + 1, top - height + inside))
            inside = None
    return runs


def click_at(display, x, y, hold=0.0):
    # The pointer comes from beside the point, as a hand moves.
    xdo(display, "mousemove", str(x - 3), str(y - 2))
    time.sleep(0.2)
    xdo(display, "mousemove", str(x), str(y))
    time.sleep(0.2)
    if hold:
        xdo(display, "mousedown", "1")
        time.sleep(hold)
        xdo(display, "mouseup", "1")
    else:
        xdo(display, "click", "1")


def boxes_now(display, main_window):
    found = xdo(display, "search", "--onlyvisible", "--name", BOX).split()
    return [w for w in found if w != main_window]


def count_boxes(display, main_window, dismiss, seen, settle=4.0, limit=5):
    """Dismisses every box that comes (by `dismiss`) until none has come for `settle` seconds;
    the ids of the boxes seen are added to `seen`."""
    end = time.time() + settle
    while time.time() < end and len(seen) < limit:
        found = boxes_now(display, main_window)
        if not found:
            time.sleep(0.2)
            continue
        box = found[-1]
        if box not in seen:
            seen.append(box)
            shot(display, "box-%d" % len(seen))
        time.sleep(0.5)
        dismiss(box)
        wait_for(lambda: box not in boxes_now(display, main_window), 5)
        end = time.time() + settle


def dismiss_by_return(display):
    return lambda box: keys(display, box, "Return")


def dismiss_by_click(display):
    def dismiss(box):
        x, y, w, h = geometry(display, box)
        # The box's one button "OK" stands at its lower right.
        click_at(display, x + w - 50, y + h - 25)
    return dismiss


def main():
    folder = tempfile.mkdtemp(prefix="arvent-sender-")
    display = Display()
    wm = None
    program = None
    try:
        env = dict(os.environ, DISPLAY=display.name)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        check(wait_for(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
            text=True).stdout, 15), "the window manager runs")
        os.makedirs(folder + "/prog")
        shutil.copy(PROGRAM, folder + "/prog/VesmaroArvent")

        program = start(display, folder)
        selection = wait_window(display, "^Modulauswahl")
        check(selection is not None, "a first start opens the module selection")
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.5)
        main_window = wait_window(display, "^" + TITLE + "$")
        selection = wait_window(display, "^Modulauswahl")

        # The wall sender from the catalogue, found by typing its model in the list.
        xdo(display, "mousemove", "--window", selection, "60", "66")
        xdo(display, "click", "1")
        time.sleep(0.5)
        xdo(display, "type", "--delay", "20", "RZ64 Q73")
        time.sleep(0.5)
        keys(display, selection, "alt+udiaeresis")
        ask = wait_window(display, "^Eingabe", 10)
        if ask is None:
            xdo(display, "mousemove", "--window", selection, "327", "216")
            xdo(display, "click", "1")
            ask = wait_window(display, "^Eingabe", 10)
        check(ask is not None, "taking the wall sender over asks for its name")
        keys(display, ask, "ctrl+a")
        xdo(display, "type", "--delay", "20", "Wand")
        xdo(display, "key", "Return")
        check(wait_gone(display, "^Eingabe"), "the name is taken")

        sender = None
        for _ in range(3):
            keys(display, selection, "alt+b")
            sender = wait_window(display, SENDER, 10)
            if sender:
                break
        check(sender is not None, "Bearbeiten opens the wall sender's dialog")
        if not sender:
            return 1
        time.sleep(1.0)
        shot(display, "sender-dialog")
        first = highlight(display, sender, folder)
        check(first is not None, "the grid shows its first row chosen")
        if not first:
            return 1
        left, top, right, bottom = first
        row_height = bottom - top + 1
        cx = (left + right) // 2
        row1 = (cx, (top + bottom) // 2)
        row2 = (cx, row1[1] + row_height)
        # Beside the grid's address column the fields above are free of their text.
        fx = right + 60
        name_fields = white_runs_above(display, fx, top - 4, folder)
        print("row 1 at %s, row 2 at %s; fields above: %s" % (row1, row2, name_fields), flush=True)

        cases = [("fast click, box dismissed by Return", "click", 0.0, dismiss_by_return),
                 ("fast click, box dismissed by a click", "click", 0.0, dismiss_by_click),
                 ("slow click, box dismissed by Return", "click", 0.8, dismiss_by_return),
                 ("slow click, box dismissed by a click", "click", 0.8, dismiss_by_click),
                 ("Return in the name field, box dismissed by Return", "return", 0.0,
                  dismiss_by_return),
                 ("Return in the name field, box dismissed by a click", "return", 0.0,
                  dismiss_by_click)]
        for what, how, hold, dismiss in cases:
            print("-- " + what, flush=True)
            # The second row, its name field, and the first channel's name typed there.
            click_at(display, *row2)
            time.sleep(1.0)
            chosen = highlight(display, sender, folder)
            check(chosen is not None and abs(chosen[1] - (top + row_height)) <= 2,
                  "%s: a click on the second row chooses it (%s)" % (what, chosen))
            # The name field is the second field above the grid (the description the first).
            fields = white_runs_above(display, fx, top - 4, folder)
            if len(fields) < 2:
                check(False, "%s: the name field is found above the grid (%s)" % (what, fields))
                continue
            name_top, name_bottom = fields[1]
            click_at(display, fx, (name_top + name_bottom) // 2)
            time.sleep(0.5)
            xdo(display, "key", "ctrl+a")
            xdo(display, "type", "--delay", "40", "Wand1")
            time.sleep(0.5)
            seen = []
            if how == "click":
                click_at(display, *row1, hold=hold)
            else:
                xdo(display, "key", "Return")
            came = wait_for(lambda: boxes_now(display, main_window), 10)
            check(came, "%s: the refusal comes" % what)
            count_boxes(display, main_window, dismiss(display), seen)
            check(len(seen) == 1, "%s: the refusal comes in one box (%d)" % (what, len(seen)))
            check(xdo(display, "search", "--onlyvisible", "--name", SENDER) != "",
                  "%s: the dialog stays open" % what)
            still = highlight(display, sender, folder)
            check(still is not None and abs(still[1] - (top + row_height)) <= 2,
                  "%s: the grid stays on the second row (%s)" % (what, still))
            shot(display, "after-" + how + "-%d" % len(seen))
            # The channel's own name back, so the next case starts as this one did.
            click_at(display, fx, (name_top + name_bottom) // 2)
            xdo(display, "key", "ctrl+a")
            xdo(display, "type", "--delay", "40", "Wand2")
            time.sleep(0.5)
            click_at(display, *row1)
            time.sleep(1.0)
            stray = []
            count_boxes(display, main_window, dismiss_by_return(display), stray, settle=1.5)
            check(not stray, "%s: the channel's own name leaves without a box" % what)
    finally:
        if failures:
            print("windows shown: %s" % visible_titles(display), flush=True)
        if program and program.poll() is None:
            program.kill()
            program.wait(10)
        if wm and wm.poll() is None:
            wm.terminate()
            wm.wait(10)
        display.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(attempts(main))
