#!/usr/bin/env python3
"""An object deleted by an automation client is saved like one deleted in a window: the real
program on an X server of its own (Xvfb) and a session bus of its own (dbus-run-session) opens a
project through its menu; gdbus deletes an object with "*DELETEOBJECT"; "Projekt > Beenden" then
asks whether to save, "Ja" saves, and the file read back by the program's own loader holds neither
the object nor its macro-time rows nor its traced entry, while the other object keeps its own.

Arguments: the program, the project reader (the script calls itself under dbus-run-session).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the shared helpers leave no compiled copy in the sources
from xprogram import (Display, attempts, check, failures, keys, new_windows, start, wait_for,
                      wait_gone, wait_window, xdo)

PROGRAM, PROJECT_DUMP = sys.argv[1:3]
TITLE = "ZVK6XXPC"
SERVICE = "VesmaroArvent.ObjDataCom"
INTERFACE = "VesmaroArvent.IObjDataCom"

# A project as an older version or a hand edit leaves it: plain text, the macro-time rows naming
# the object in its code name and in its display name, both objects traced.
PROJECT = "\r\n".join([
    "@V=TLK20",
    "@Object=Licht_im_Flur",
    " OArt= ",
    " *Pgm=Licht_im_Flur:=1",
    "@C",
    "@Object=Keller",
    " OArt= ",
    " *Pgm=Keller:=1",
    "@C",
    "@MakroTimes",
    " MakroTime=Täglich;08:00:00;Licht_im_Flur",
    " MakroTime=Täglich;09:00:00;Licht im Flur",
    " MakroTime=Täglich;10:00:00;Keller",
    "@Debug",
    " Debug=Licht_im_Flur",
    " Debug=Keller",
    "@E",
    "",
]).encode("cp1252")


def call(method, *args):
    r = subprocess.run(["gdbus", "call", "--session", "--dest", SERVICE, "--object-path",
                        "/ObjDataCom", "--method", INTERFACE + "." + method, *args],
                       capture_output=True, text=True, timeout=90)
    return r.stdout.strip() if r.returncode == 0 else "ERROR " + r.stderr.strip()


def found(name):
    return call("GetObjValName", "'%s'" % name, "''", "''", "''", "''", "0", "0", "0")


def dump(project):
    """The objects, macro-time rows and traced entries of a saved project, by the program's
    loader."""
    r = subprocess.run([PROJECT_DUMP, project], capture_output=True, text=True, timeout=60,
                       env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0",
                                QT_QPA_PLATFORM="offscreen"))
    seen = {"object": [], "makrotime": [], "debug": []}
    for line in r.stdout.splitlines():
        kind, _, rest = line.partition(" ")
        if kind in seen:
            seen[kind].append(rest)
    return r.returncode, seen


def main():
    folder = tempfile.mkdtemp(prefix="arvent-client-delete-")
    display = Display()
    program = None
    try:
        os.makedirs(folder + "/prog")
        shutil.copy(PROGRAM, folder + "/prog/VesmaroArvent")
        project = folder + "/Haus.SPG"
        with open(project, "wb") as f:
            f.write(PROJECT)

        program = start(display, folder)
        main_window = wait_window(display, "^" + TITLE + "$")
        check(main_window is not None, "the main window shows its title")
        selection = wait_window(display, "^Modulauswahl")
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.0)  # the module selection takes the focus once it is shown
        # The new project's module selection is closed first: while a window of the program
        # holds the user, a client's request is refused.
        if selection:
            keys(display, selection, "Escape")
            check(wait_gone(display, "^Modulauswahl"), "Escape closes the module selection")
        main_window = wait_window(display, "^" + TITLE + "$")

        # The project opened through the menu and its file dialog, as a user opens it.
        keys(display, main_window, "alt+p", "f")
        dialog = wait_window(display, "^(Open|Öffnen)")
        check(dialog is not None, "Projekt / Öffnen shows the file dialog")
        if dialog:
            xdo(display, "windowfocus", "--sync", dialog)
            xdo(display, "type", "--delay", "10", project)
            xdo(display, "key", "Return")
        check(wait_gone(display, "^(Open|Öffnen)"), "the file dialog closes on the project")
        check(wait_for(lambda: found("Licht_im_Flur").startswith("(1,"), 30),
              "the client finds the project's object: " + found("Licht_im_Flur"))

        # The client's delete, answered as done.
        answer = call("SetObjValName", "'*DELETEOBJECT'", "'Licht_im_Flur'")
        check(answer == "(1,)", "*DELETEOBJECT answers 1: " + answer)
        check(found("Licht_im_Flur").startswith("(-1,"), "the object is gone for the client")

        # "Projekt > Beenden" asks whether to save; "Ja" saves and ends the program.
        before = set(xdo(display, "search", "--onlyvisible", "--name", "^" + TITLE + "$").split())
        main_window = wait_window(display, "^" + TITLE + "$")
        keys(display, main_window, "alt+p", "e")
        question = None
        if wait_for(lambda: program.poll() is not None or new_windows(display, before, TITLE), 20):
            question = (new_windows(display, before, TITLE) or [None])[-1]
        check(question is not None, "Beenden asks whether to save after the client's delete")
        if question:
            keys(display, question, "alt+j")
        try:
            rc = program.wait(30)
        except subprocess.TimeoutExpired:
            rc = None
        check(rc == 0, "the program ends after the answer (exit code %s)" % rc)

        # The file holds what the client was told.
        code, seen = dump(project)
        check(code == 0, "the saved project loads")
        check("Licht_im_Flur" not in seen["object"] and "Keller" in seen["object"],
              "the deleted object is not saved, the other one is: %s" % seen["object"])
        check(seen["makrotime"] == ["Täglich;10:00:00;Keller"],
              "the deleted object's macro times went with it: %s" % seen["makrotime"])
        check(seen["debug"] == ["Keller"],
              "the deleted object's traced entry went with it: %s" % seen["debug"])
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait(10)
        display.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[3:4] == ["--inner"]:
        sys.exit(attempts(main))
    r = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                        PROGRAM, PROJECT_DUMP, "--inner"], timeout=540)
    sys.exit(r.returncode)
