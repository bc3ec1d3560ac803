#!/usr/bin/env python3
"""A view made and filled with the mouse in the real program, as a user does it, on an X server
of its own, with the serial converter simulator on a pseudo-terminal pair as the radio:

a first start with the converter set up; a remote control taken over in the module selection
and its key's address learnt from a telegram of the simulator; a view made in the settings
window and edited: the key's object dragged from the object list onto the view and then moved
with the mouse; the project saved; a run whose view shows the object where it was placed and
changes it when the simulator sends the key's telegram; the run ended, the program closed and
started again: the project file and the reopened editor keep the placement.

A picture of the screen is kept for each step in the artifacts folder.

Arguments: the program, the screen photographer, the project reader, the converter simulator,
the artifacts folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the shared helpers leave no compiled copy in the sources
from xprogram import (Converter, Display, attempts, check, failures, keys, new_windows, start,
                      visible_titles, wait_for, wait_gone, wait_window, xdo)

PROGRAM, SCREEN_SHOT, PROJECT_DUMP, CONVERTER_SIM, ARTIFACTS = sys.argv[1:6]
TITLE = "ZVK6XXPC"
VIEW = "Wohnzimmer"
KEY_ADDRESS = (0x12, 0x34, 0x56)
SCREEN = None  # the pictures of the steps, also taken when a window does not show
# Where the object is dropped on the editor (screen) and how far it is then moved.
DROP = (420, 330)
MOVE = (130, 70)


def radio_frame(address, command):
    """A key telegram of a radio sender: start byte, length, type, sum, then the payload."""
    frame = [0x81, 0, 0x04, 0, 0x01, 0x01, 160, 0x01, *address, 0x00, command]
    frame[1] = len(frame) - 2
    frame[3] = sum(frame[4:]) & 0xFF
    return " ".join("%02X" % b for b in frame)


class Screen:
    def __init__(self, display):
        self.display = display
        self.count = 0
        os.makedirs(ARTIFACTS, exist_ok=True)

    def _grab(self, path, box=None):
        env = dict(os.environ, DISPLAY=self.display.name, QT_QPA_PLATFORM="xcb",
                   ASAN_OPTIONS="detect_leaks=0")
        args = [SCREEN_SHOT, path] + [str(v) for v in (box or ())]
        return subprocess.run(args, env=env, timeout=60, capture_output=True).returncode == 0

    def shot(self, name, detail=None):
        """The whole screen as a PNG for a person to look at; with a rectangle, that part of it
        once more beside it, to be looked at closely."""
        self.count += 1
        self._grab(os.path.join(ARTIFACTS, "%02d-%s.png" % (self.count, name)))
        if detail:
            self._grab(os.path.join(ARTIFACTS, "%02d-%s-detail.png" % (self.count, name)), detail)

    def pixels(self, box, folder):
        """The rectangle (x, y, width, height) as rows of RGB triples, read from a PPM."""
        path = folder + "/box.ppm"
        if not self._grab(path, box):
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
        rows = []
        for y in range(height):
            row = data[pos + y * width * 3: pos + (y + 1) * width * 3]
            rows.append([tuple(row[i:i + 3]) for i in range(0, len(row), 3)])
        return rows


def geometry(display, window):
    values = {}
    for line in xdo(display, "getwindowgeometry", "--shell", window).splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            values[k] = int(v) if v.lstrip("-").isdigit() else v
    return values.get("X", 0), values.get("Y", 0), values.get("WIDTH", 0), values.get("HEIGHT", 0)


def drag(display, start_point, end_point, steps=12):
    """A press, a move in small steps (as a hand moves) and a release."""
    x0, y0 = start_point
    x1, y1 = end_point
    # The pointer comes from beside the point, so that what is under it sees it arrive.
    xdo(display, "mousemove", str(x0 - 1), str(y0 - 1))
    time.sleep(0.3)
    xdo(display, "mousemove", str(x0), str(y0))
    time.sleep(0.3)
    xdo(display, "mousedown", "1")
    time.sleep(0.3)
    for i in range(1, steps + 1):
        xdo(display, "mousemove", str(x0 + (x1 - x0) * i // steps),
            str(y0 + (y1 - y0) * i // steps))
        time.sleep(0.12)
    time.sleep(0.4)
    xdo(display, "mouseup", "1")
    time.sleep(1.0)


def click(display, window, x, y):
    xdo(display, "mousemove", "--window", window, str(x), str(y))
    time.sleep(0.2)
    xdo(display, "click", "1")
    time.sleep(0.5)


def from_menu(display, window, pattern, *sequence, menu=True):
    """A window opened by keys typed into another (None: the main window). On a loaded display
    server a menu can open after its letter was typed, or another window can still hold the
    focus: the keys are given again until the window shows (a menu left open is closed first).
    The main window is looked up anew each time: while the program starts, the window that
    carries its title can still be replaced by another."""
    for attempt in range(4):
        keys(display, window or main_window_of(display), *sequence)
        found = wait_window(display, pattern, 10)
        if found:
            return found
        print("%s did not show after %s (try %d); windows: %s" %
              (pattern, " ".join(sequence), attempt + 1, visible_titles(display)), flush=True)
        if SCREEN:
            SCREEN.shot("no-window-after-%s" % "-".join(sequence))
        if menu:
            xdo(display, "key", "Escape")
            xdo(display, "key", "Escape")
    return None


def main_window_of(display):
    """The main window: of the windows that carry the program's title (a window made early
    can carry it too, at a size of nothing), the largest."""
    found = xdo(display, "search", "--onlyvisible", "--name", "^" + TITLE + "$").split()
    sized = [(geometry(display, w)[2] * geometry(display, w)[3], w) for w in found]
    return max(sized)[1] if sized else None


def close_program(display, program):
    """Projekt / Beenden; a question whether to save is answered "Nein". The exit code."""
    for _ in range(3):
        main_window = main_window_of(display)
        before = set(xdo(display, "search", "--onlyvisible", "--name", "^" + TITLE + "$").split())
        keys(display, main_window, "alt+p", "e")
        if wait_for(lambda: program.poll() is not None or new_windows(display, before, TITLE), 10):
            question = (new_windows(display, before, TITLE) or [None])[-1]
            if question and program.poll() is None:
                keys(display, question, "alt+n")
        try:
            return program.wait(20)
        except subprocess.TimeoutExpired:
            xdo(display, "key", "Escape")
    return None


def dump(project):
    """The placements and device addresses of a saved project, read by the program's loader."""
    r = subprocess.run([PROJECT_DUMP, project], capture_output=True, text=True, timeout=60,
                       env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0",
                                QT_QPA_PLATFORM="offscreen"))
    places, devices = {}, {}
    for line in r.stdout.splitlines():
        words = line.split()
        if words[:1] == ["place"] and len(words) == 7:
            places[(words[1], words[2])] = tuple(int(v) for v in words[3:])
        elif words[:1] == ["device"] and len(words) == 8:
            devices[words[1]] = tuple(int(v, 16) for v in words[4:7])
    return places, devices


def differs(a, b):
    return a is not None and b is not None and a != b


def drawn(rows):
    """Something is drawn in the rectangle: not all of it is one colour."""
    return rows is not None and len({p for row in rows for p in row}) > 1


def run_shape(display, run_view, place, menu):
    """Where the run view shows a placement on the screen: the view starts below the window's
    menu bar, as in the editor."""
    x, y, _, _ = geometry(display, run_view)
    left, top, width, height = place
    return (x + left, y + menu + top, width, height)


def main():
    folder = tempfile.mkdtemp(prefix="arvent-flow-")
    display = Display()
    screen = Screen(display)
    global SCREEN
    SCREEN = screen
    converter = Converter(folder, CONVERTER_SIM)
    program = None
    project = folder + "/Wohnung.SPG"
    try:
        check(converter.sim is not None and wait_for(lambda: converter.seen("ready"), 10),
              "the converter simulator is ready on its pseudo-terminal")
        converter.tell("model 15")
        os.makedirs(folder + "/prog")
        shutil.copy(PROGRAM, folder + "/prog/VesmaroArvent")
        # The converter was set up on an earlier day: its kind and port are in the settings.
        os.makedirs(folder + "/config/Talverk")
        with open(folder + "/config/Talverk/Vesmaro.conf", "w") as f:
            f.write("[INITALL]\nCOMNAM=%s\nCONTID=125\n" % converter.port())

        # First start: the converter is probed, and a new project begins with the module
        # selection.
        program = start(display, folder)
        selection = wait_window(display, "^Modulauswahl")
        check(selection is not None, "a first start opens the module selection")
        check(wait_for(lambda: converter.seen("rx 81 06 C9"), 20),
              "the stored converter is asked for its status at the start")
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.0)
        screen.shot("module-selection")

        # A remote control: its catalogue entry is found by typing its name in the list.
        click(display, selection, 60, 66)
        xdo(display, "type", "--delay", "20", "RZ64 Q72")
        time.sleep(0.5)
        click(display, selection, 327, 216)
        ask = wait_window(display, "^Eingabe", 10)
        check(ask is not None, "taking a module over asks for its name")
        screen.shot("module-name-asked")
        keys(display, ask, "ctrl+a")
        xdo(display, "type", "--delay", "20", "Taster")
        xdo(display, "key", "Return")
        check(wait_gone(display, "^Eingabe"), "the name is taken")
        screen.shot("module-taken")

        # Its dialog: the first key's address is learnt from the simulator's telegram.
        sender = from_menu(display, selection, "^RZ64 Sender", "alt+b", menu=False)
        check(sender is not None, "Bearbeiten opens the remote control's dialog")
        screen.shot("sender-dialog")
        waiting = from_menu(display, sender, "^Adresse empfangen", "alt+e", menu=False)
        check(waiting is not None, "Adresse empfangen waits for the key's telegram")
        screen.shot("waiting-for-address")
        for _ in range(10):
            converter.tell("send " + radio_frame(KEY_ADDRESS, 17))
            if wait_gone(display, "^Adresse empfangen", 2):
                break
        check(wait_gone(display, "^Adresse empfangen", 5), "the telegram ends the wait")
        time.sleep(0.5)
        screen.shot("address-learnt")
        closer = sender and xdo(display, "search", "--onlyvisible", "--name", "^RZ64 Sender")
        if closer:
            x, y, w, h = geometry(display, sender)
            click(display, sender, w - 160, h - 45)  # "Schliessen" at the lower right
        check(wait_gone(display, "^RZ64 Sender"), "Schliessen closes the dialog")
        keys(display, selection, "alt+s")
        check(wait_gone(display, "^Modulauswahl"), "the module selection closes")

        # A view, made on the views page of the settings window.
        settings_window = from_menu(display, None, "^Einstellungen",
                                    "alt+k", "e")
        check(settings_window is not None, "Konfigurieren / Einstellungen opens the settings")
        keys(display, settings_window, "alt+a", "alt+n")
        ask = wait_window(display, "^Eingabe", 10)
        check(ask is not None, "Neu asks for the view's name")
        screen.shot("view-name-asked")
        keys(display, ask, "ctrl+a")
        xdo(display, "type", "--delay", "20", VIEW)
        xdo(display, "key", "Return")
        check(wait_gone(display, "^Eingabe"), "the view is made")
        screen.shot("view-made")

        # The editor, its object list, and the key's object placed with the mouse.
        editor = from_menu(display, settings_window, "^Ansicht bearbeiten : " + VIEW, "alt+b",
                           menu=False)
        check(editor is not None, "Ansicht bearbeiten opens the editor on the new view")
        editor_box = geometry(display, editor) if editor else (0, 0, 0, 0)
        objects = from_menu(display, editor, "^Objektliste", "alt+o", "l")
        check(objects is not None, "Objekte / Objektliste shows the object list")
        screen.shot("editor-and-object-list")
        if objects:
            ox, oy, _, _ = geometry(display, objects)
            # The list is sorted: the first key's object is its first entry.
            drag(display, (ox + 20, oy + 7), DROP)
        screen.shot("object-dropped")
        grip = (DROP[0] + 12, DROP[1] + 12)  # inside the shape, clear of its edges
        drag(display, grip, (grip[0] + MOVE[0], grip[1] + MOVE[1]))
        placed_x, placed_y = DROP[0] + MOVE[0], DROP[1] + MOVE[1]
        screen.shot("object-moved", (placed_x - 20, placed_y - 20, 160, 100))
        editor_look = screen.pixels((placed_x - 2, placed_y - 2, 60, 30), folder)
        keys(display, editor, "alt+z")
        check(wait_gone(display, "^Ansicht bearbeiten"), "Zurück closes the editor")
        check(wait_gone(display, "^Objektliste"), "the object list goes with the editor")
        keys(display, settings_window, "alt+s")
        check(wait_gone(display, "^Einstellungen"), "the settings window closes")

        # Saved under a name of the user's.
        dialog = from_menu(display, None, "^Speichern unter", "alt+p", "u")
        check(dialog is not None, "Projekt / Speichern unter shows the file dialog")
        if dialog:
            keys(display, dialog, "ctrl+a")
            xdo(display, "type", "--delay", "10", project)
            xdo(display, "key", "Return")
        check(wait_for(lambda: os.path.exists(project), 15), "the project is saved")
        places, devices = dump(project)
        print("saved: %s %s" % (places, devices), flush=True)
        check(devices.get("Taster1") == KEY_ADDRESS, "the first key carries the learnt address")
        place = places.get(("Taster1", VIEW))
        check(place is not None, "the key's object has a placement on the view")
        menu = 0
        if place:
            left, top, width, height = place
            # The view starts below the editor's menu bar: across, the placement is the
            # screen point less the window's left edge, exactly.
            check(left == placed_x - editor_box[0],
                  "the placement's left is where the object was moved (%d)" % left)
            menu = placed_y - editor_box[1] - top
            check(0 < menu < 40, "the placement's top is where it was moved (%d)" % top)
            check(width >= 30 and height >= 10, "the object has a size (%d x %d)" % (width, height))

        # A run: the view shows the object at its placement; the key's telegram changes it.
        converter.lines.clear()
        run_view = from_menu(display, None, "^" + VIEW, "alt+a", "s")
        check(run_view is not None, "the run shows the view")
        check(wait_for(lambda: converter.seen("cmd 150"), 20), "the run started on the converter")
        time.sleep(2.0)
        run_box = geometry(display, run_view) if run_view else (0, 0, 0, 0)
        screen.shot("run-view", run_box)
        shape = run_shape(display, run_view, place, menu) if place and run_view else None
        before = screen.pixels(shape, folder) if shape else None
        beside = screen.pixels((shape[0] - shape[2] - 10,) + shape[1:], folder) if shape else None
        check(drawn(before) and beside is not None and not drawn(beside),
              "the run view shows the object at its placement and nothing beside it")
        for _ in range(5):
            converter.tell("send " + radio_frame(KEY_ADDRESS, 17))
            if wait_for(lambda: differs(before, screen.pixels(shape, folder)), 4):
                break
        screen.shot("run-view-after-telegram", run_box)
        after = screen.pixels(shape, folder) if shape else None
        check(differs(before, after), "the object at its placement changes with the telegram")
        keys(display, main_window_of(display), "alt+a", "b")
        check(wait_gone(display, "^" + VIEW, 15), "Ausführung beenden ends the run")

        # Closed without saving again, then started again: the last project comes back.
        rc = close_program(display, program)
        check(rc == 0, "Projekt / Beenden ends the program (exit code %s)" % rc)
        check(dump(project)[0].get(("Taster1", VIEW)) == place,
              "the project file keeps the placement after the run")

        program = start(display, folder)
        check(wait_window(display, "^" + TITLE + "$") is not None, "the program starts again")
        wait_gone(display, "^Meldung", 20)
        time.sleep(1.5)
        settings_window = from_menu(display, None, "^Einstellungen",
                                    "alt+k", "e")
        keys(display, settings_window, "alt+a")
        screen.shot("reopened-views")
        editor = from_menu(display, settings_window, "^Ansicht bearbeiten : " + VIEW, "alt+b",
                           menu=False)
        check(editor is not None, "the reopened project's view opens in the editor")
        time.sleep(1.0)
        if editor:
            # Where it opens is kept from the last time: the object is looked for there too.
            x, y, _, _ = geometry(display, editor)
            screen.shot("reopened-editor", (x, y) + editor_box[2:])
            look = screen.pixels((placed_x - editor_box[0] + x - 2,
                                  placed_y - editor_box[1] + y - 2, 60, 30), folder)
            check(look is not None and look == editor_look,
                  "the reopened editor shows the object where it was placed")
        keys(display, editor, "alt+z")
        keys(display, settings_window, "alt+s")
        wait_gone(display, "^Einstellungen")
        # And a run of the reopened project shows the object at the same place.
        run_view = from_menu(display, None, "^" + VIEW, "alt+a", "s")
        check(run_view is not None, "the reopened project's run shows the view")
        if run_view and shape:
            again = run_shape(display, run_view, place, menu)
            check(wait_for(lambda: screen.pixels(again, folder) in (before, after), 20),
                  "the reopened run shows the object where it was placed")
            screen.shot("reopened-run-view", geometry(display, run_view))
        keys(display, main_window_of(display), "alt+a", "b")
        check(wait_gone(display, "^" + VIEW, 15), "the second run ends")
        check(close_program(display, program) == 0, "the program ends again")
        check(dump(project)[0].get(("Taster1", VIEW)) == place,
              "the placement is unchanged after reopening")
    finally:
        if failures:
            print("windows shown: %s" % visible_titles(display), flush=True)
        if program and program.poll() is None:
            program.kill()
            program.wait(10)
        converter.close()
        display.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(attempts(main))
