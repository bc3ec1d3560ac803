#!/usr/bin/env python3
"""The real program on an X server of its own with a window manager (openbox), as a user meets
the sender dialog: a new wall sender "Wand" taken over in the module selection, its dialog
opened, its second row chosen and the first channel's name ("Wand1") typed into the name field.
The field is then left as a user leaves it: a click on the first row of the key grid (quick, or
held), Return or Tab. Each time the refusal "Es gibt schon ein Objekt mit diesem Namen" must come
in one box, however the box is closed (Return or a click on its button), the dialog must stay
open on the second row, and the second channel keeps its own name: typed back, the first row
is chosen without a word.

Under a window manager the dialog is not the active window for a moment after a box closes; a
check that asks the application for its focus then finds none. Without a window manager no such
moment exists, which is why this runs under openbox.

The windows (dialog, boxes) are found by their titles through xdotool and the window manager's
active window. The grid's rows and the name field are no windows of their own: they are found in
one picture of the dialog, and the chosen row in a picture of the grid's first two rows, taken
while the script waits whether a second box comes. All cases run in one start of the program; a
watchdog ends the script and everything it started if it ever runs past its time.

Arguments: the program, the screen photographer, the artifacts folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the shared helpers leave no compiled copy in the sources
from xprogram import (Display, attempts, check, failures, start, visible_titles, wait_for,
                      wait_gone, wait_window, watchdog, xdo)

PROGRAM, SCREEN_SHOT, ARTIFACTS = sys.argv[1:4]
SELECTION = "^Modulauswahl$"
SENDER = "^RZ64 Sender$"
BOX = "^Fehler$"
TAKEN = "Wand1"  # the first channel's name
OWN = "Wand2"    # the second channel's own name
# A second box comes at once when the box before it closes (a tenth of a second later, before
# the manager has made the dialog active again): the program shows it from the same press it was
# handling. This long after the dialog is active again no second box comes.
SECOND_BOX_WINDOW = 1.0
# The whole script, both attempts, on a loaded machine; a run that is well takes a fraction.
WATCHDOG_SECONDS = 270

running = []  # what the watchdog ends: the program, the window manager, the X server


# ---- Pictures: only what no window shows

class Grab:
    """A picture of the rectangle (x, y, width, height) of the screen, taken by the photographer
    in the background while the script goes on waiting."""

    taken = 0

    def __init__(self, display, folder, box):
        Grab.taken += 1
        self.path = os.path.join(folder, "grab-%d.ppm" % Grab.taken)
        env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb",
                   ASAN_OPTIONS="detect_leaks=0")
        self.proc = subprocess.Popen([SCREEN_SHOT, self.path] + [str(v) for v in box], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def pixels(self):
        """(width, height, RGB bytes), or None."""
        try:
            if self.proc.wait(60) != 0:
                return None
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(10)
            return None
        with open(self.path, "rb") as f:
            data = f.read()
        # "P6 width height 255", one white space, the pixels; the photographer writes no comments.
        fields = data.split(None, 4)
        width, height = int(fields[1]), int(fields[2])
        return width, height, data[len(data) - width * height * 3:]


def grab(display, folder, box):
    return Grab(display, folder, box).pixels()


def shot(display, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb",
               ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([SCREEN_SHOT, os.path.join(ARTIFACTS, name + ".png")], env=env, timeout=60,
                   capture_output=True)


def selection_blue(pixels, i):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    return b > 150 and b > r + 60 and b > g + 20


def client_box(display, window):
    """The window's inside on the screen (x, y, width, height), as the X server has it: xdotool's
    own position of a window in the manager's frame is off by the frame."""
    out = subprocess.run(["xwininfo", "-id", window], env=dict(os.environ, DISPLAY=display.name),
                         capture_output=True, text=True, timeout=30).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return tuple(int(values.get(k, "0")) for k in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def chosen_cell(display, folder, box):
    """The grid's chosen cell in screen coordinates (left, top, right, bottom): the tallest block
    of the selection colour in `box`, or None."""
    got = grab(display, folder, box)
    if not got:
        return None
    width, height, pixels = got
    best, block = None, None
    for y in range(height):
        row = y * width * 3
        run = [x for x in range(0, width, 2) if selection_blue(pixels, row + x * 3)]
        if len(run) < 20:
            block = None
            continue
        left, right = run[0], run[-1]
        if block and abs(block[0] - left) < 3:
            block = (block[0], block[1], max(block[2], right), y)
        else:
            block = (left, y, right, y)
        if not best or block[3] - block[1] > best[3] - best[1]:
            best = block
    if not best or best[3] - best[1] < 8:
        return None
    return (box[0] + best[0], box[1] + best[1], box[0] + best[2], box[1] + best[3])


def white_runs_above(display, folder, x, bottom, height=160):
    """The white stretches (fields) straight above (x, bottom), nearest first, as (top, bottom)."""
    got = grab(display, folder, (x, bottom - height, 1, height))
    if not got:
        return []
    _, _, pixels = got
    runs, inside = [], None
    for y in range(height - 1, -1, -1):
        white = pixels[y * 3:y * 3 + 3] == b"\xff\xff\xff"
        if white and inside is None:
            inside = y
        elif not white and inside is not None:
            runs.append((bottom - height + y + 1, bottom - height + inside))
            inside = None
    return runs


class Grid:
    """Where the rows of the sender's key grid and its name field are on the screen."""

    def __init__(self, cell, name_field):
        left, top, right, bottom = cell
        self.x = (left + right) // 2
        self.height = bottom - top + 1
        self.row_y = {1: (top + bottom) // 2, 2: (top + bottom) // 2 + self.height}
        self.name_field = name_field
        self.strip = (self.x, top - 2, 1, 2 * self.height + 4)

    def photograph(self, display, folder):
        return Grab(display, folder, self.strip)

    def chosen_row(self, display, folder, photo=None):
        """1 or 2, the row in the selection colour; None for neither or both."""
        got = (photo or self.photograph(display, folder)).pixels()
        if not got:
            return None
        _, _, pixels = got
        rows = [r for r, y in self.row_y.items() if selection_blue(pixels, (y - self.strip[1]) * 3)]
        return rows[0] if len(rows) == 1 else None


# ---- The user's hand

def active(display):
    return xdo(display, "getactivewindow")


def click_at(display, x, y, hold=0.0):
    # The pointer comes from beside the point, as a hand moves.
    xdo(display, "mousemove", str(x - 3), str(y - 2))
    xdo(display, "mousemove", str(x), str(y))
    if hold:
        xdo(display, "mousedown", "1")
        time.sleep(hold)
        xdo(display, "mouseup", "1")
    else:
        xdo(display, "click", "1")


def boxes(display, pid):
    return xdo(display, "search", "--all", "--onlyvisible", "--pid", str(pid),
               "--name", BOX).split()


def close_by_return(display, box):
    xdo(display, "key", "Return")


def close_by_click(display, box):
    # The box's one button "OK" stands at its lower right.
    _, _, width, height = client_box(display, box)
    xdo(display, "mousemove", "--window", box, str(width - 50), str(height - 22))
    xdo(display, "click", "1")


def leave_by_click(hold):
    return lambda display, grid: click_at(display, grid.x, grid.row_y[1], hold)


def leave_by_key(key):
    return lambda display, grid: xdo(display, "key", key)


# what the user does, how the field is left, how each box is closed
CASES = [
    ("a click on the first row, the box closed by Return", leave_by_click(0), close_by_return),
    ("a click on the first row, the box closed by its button", leave_by_click(0), close_by_click),
    ("a held click on the first row, the box closed by Return", leave_by_click(0.8),
     close_by_return),
    ("a held click on the first row, the box closed by its button", leave_by_click(0.8),
     close_by_click),
    ("Return in the name field, the box closed by Return", leave_by_key("Return"),
     close_by_return),
    ("Tab from the name field, the box closed by its button", leave_by_key("Tab"),
     close_by_click),
]


def boxes_after(display, pid, sender, close, first_wait=20.0, when_quiet=None):
    """Closes each refusal box that comes, by `close`, until none comes within the moment after
    the dialog is active again; the number of boxes (at most 4) and what `when_quiet` gave when
    the dialog was last active again with no box shown."""
    count, quiet = 0, None
    box = None
    if wait_for(lambda: boxes(display, pid), first_wait):
        box = boxes(display, pid)[-1]
    while box and count < 4:
        count += 1
        if count > 1:
            shot(display, "box-%d" % count)
        # The key or click goes to the box once the manager has made it the active window.
        wait_for(lambda: active(display) == box, 10)
        close(display, box)
        if not wait_for(lambda: box not in boxes(display, pid), 10):
            check(False, "the box %s closes" % box)
            return count, quiet
        box = None
        end = None
        closed = time.time()
        deadline = closed + 30
        while time.time() < deadline:
            found = boxes(display, pid)
            if found:
                box = found[-1]
                print("   another box %.1f s after one closed%s" % (
                    time.time() - closed, ", the dialog active between" if end else ""),
                    flush=True)
                break
            if end is None and active(display) == sender:
                end = time.time() + SECOND_BOX_WINDOW
                quiet = when_quiet() if when_quiet else None
            if end is not None and time.time() > end:
                break
            time.sleep(0.1)
    return count, quiet


def type_name(display, text):
    xdo(display, "key", "ctrl+a")
    xdo(display, "type", "--delay", "20", text)


# ---- The way to the dialog

def start_window_manager(display):
    env = dict(os.environ, DISPLAY=display.name)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    running.append(wm)
    check(wait_for(lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
        text=True).stdout, 20), "the window manager runs")
    return wm


def open_sender_dialog(display):
    """The wall sender taken over from the catalogue as "Wand" and its dialog opened by
    "Bearbeiten"; the dialog's window or None."""
    selection = wait_window(display, SELECTION, 90)
    check(selection is not None, "a first start opens the module selection")
    if selection is None:
        return None
    wait_gone(display, "^Meldung", 20)
    check(wait_for(lambda: active(display) == selection, 20), "the module selection is active")
    # The model typed into the catalogue list finds the wall sender.
    xdo(display, "mousemove", "--window", selection, "60", "66")
    xdo(display, "click", "1")
    xdo(display, "type", "--delay", "20", "RZ64 Q73")
    # "Übernehmen" comes next in the focus order. Its shortcut Alt+Ü is no key of the server's
    # keyboard: xdotool would lend it a key code for the moment, and the program may read the key
    # before it learns of the loan.
    xdo(display, "key", "Tab", "space")
    ask = wait_window(display, "^Eingabe", 20)
    check(ask is not None, "taking the wall sender over asks for its name")
    if ask is None:
        return None
    wait_for(lambda: active(display) == ask, 10)
    type_name(display, "Wand")
    xdo(display, "key", "Return")
    check(wait_gone(display, "^Eingabe", 20), "the name is taken")
    check(wait_for(lambda: active(display) == selection, 20), "the module selection is back")
    xdo(display, "key", "alt+b")
    sender = wait_window(display, SENDER, 30)
    check(sender is not None, "Bearbeiten opens the wall sender's dialog")
    if sender is not None:
        check(wait_for(lambda: active(display) == sender, 20), "the dialog is active")
    return sender


def find_grid(display, folder, sender):
    """The first row, chosen when the dialog opens, and the name field above the grid."""
    box = client_box(display, sender)
    found = []

    def painted():
        # The dialog paints its grid a moment after its window shows.
        found.append(chosen_cell(display, folder, box))
        return found[-1] is not None

    wait_for(painted, 20)
    cell = found[-1]
    check(cell is not None, "the grid shows its first row chosen")
    if not cell:
        return None
    left, top, right, bottom = cell
    # Beside the chosen cell, over the address column, the fields above are free of text: the
    # description is the nearest, the name the one above it.
    fx = right + 60
    fields = white_runs_above(display, folder, fx, top - 4)
    check(len(fields) >= 2, "the name field is found above the grid (%s)" % fields)
    if len(fields) < 2:
        return None
    name_top, name_bottom = fields[1]
    grid = Grid(cell, (fx, (name_top + name_bottom) // 2))
    print("rows at %s, x %d; name field at %s" % (grid.row_y, grid.x, grid.name_field),
          flush=True)
    return grid


# ---- The script

def main():
    folder = tempfile.mkdtemp(prefix="arvent-sender-")
    display = Display()
    running[:] = [display.proc]
    program = None
    begun = time.time()
    try:
        start_window_manager(display)
        os.makedirs(folder + "/prog")
        shutil.copy(PROGRAM, folder + "/prog/VesmaroArvent")
        program = start(display, folder)
        running.append(program)
        sender = open_sender_dialog(display)
        grid = find_grid(display, folder, sender) if sender else None
        if not grid:
            shot(display, "no-grid")
            return 1
        print("the dialog is ready after %.1f s" % (time.time() - begun), flush=True)

        # The second row chosen, its channel's name field taken by a click.
        click_at(display, grid.x, grid.row_y[2])
        check(wait_for(lambda: grid.chosen_row(display, folder) == 2, 10),
              "a click on the second row chooses it")
        click_at(display, *grid.name_field)

        for what, leave, close in CASES:
            case_begun = time.time()
            type_name(display, TAKEN)
            leave(display, grid)
            # The grid is photographed while the script waits for a second box.
            count, photo = boxes_after(display, program.pid, sender, close,
                                       when_quiet=lambda: grid.photograph(display, folder))
            check(count == 1, "%s: the refusal comes in one box (%d)" % (what, count))
            check(sender in xdo(display, "search", "--onlyvisible", "--name", SENDER).split(),
                  "%s: the dialog stays open" % what)
            wait_for(lambda: active(display) == sender, 10)
            row = grid.chosen_row(display, folder, photo)
            if row is None:
                # Photographed before the dialog had painted itself active again: once more.
                row = grid.chosen_row(display, folder)
            check(row == 2, "%s: the grid stays on the second row (%s)" % (what, row))
            if count != 1 or row != 2:
                shot(display, "after-%d-boxes" % count)
            # The refusal gives the field the focus back: the channel's own name typed there,
            # without leaving it, lets the next case start as this one did.
            type_name(display, OWN)
            print("   (%.1f s)" % (time.time() - case_begun), flush=True)

        # The second channel kept its own name: it leaves for the first row without a box.
        click_at(display, grid.x, grid.row_y[1])
        stray, _ = boxes_after(display, program.pid, sender, close_by_return, first_wait=2.0)
        check(stray == 0, "the second channel's own name leaves without a box (%d)" % stray)
        check(wait_for(lambda: grid.chosen_row(display, folder) == 1, 10),
              "the first row is chosen then")
    finally:
        if failures:
            print("windows shown: %s" % visible_titles(display), flush=True)
        # The program first, then the window manager, then the X server.
        for p in reversed(running[1:]):
            if p.poll() is None:
                p.kill()
                p.wait(10)
        display.close()
        shutil.rmtree(folder, ignore_errors=True)
        print("%.1f s" % (time.time() - begun), flush=True)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    watchdog(WATCHDOG_SECONDS, lambda: running)
    sys.exit(attempts(main))
