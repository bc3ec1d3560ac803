#!/usr/bin/env python3
"""The real program under a real X server (Xvfb, started here and ended by its pid), driven by
keyboard through xdotool as a user would: a first start with an empty settings folder begins
"NEU" with the module selection; the fixture project is opened, a run started and ended, the
project saved, a switch of the settings window changed and the program closed from its menu
with the settings written; the saved project
loads equal to the fixture. A second start with a damaged last project shows the load error and
leaves the file as it was.

Arguments: the program, the fixture project, the shell test program (compares two projects).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the shared helpers leave no compiled copy in the sources
from xprogram import (Display, attempts, check, failures, keys, new_windows, settings, start,
                      visible_titles, wait_for, wait_gone, wait_window, xdo)

PROGRAM, FIXTURE, TEST_SHELL = sys.argv[1:4]
TITLE = "ZVK6XXPC"


def main():
    folder = tempfile.mkdtemp(prefix="arvent-real-")
    display = Display()
    program = None
    try:
        os.makedirs(folder + "/prog")
        shutil.copy(PROGRAM, folder + "/prog/VesmaroArvent")
        project = folder + "/Haus.SPG"
        shutil.copy(FIXTURE, project)

        # First start, empty settings folder: "NEU" and the module selection.
        program = start(display, folder)
        main_window = wait_window(display, "^" + TITLE + "$")
        check(main_window is not None, "the main window shows its title")
        check(wait_window(display, "^Modulauswahl") is not None,
              "a start without a project opens the module selection for NEU")
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.0)  # the module selection takes the focus once it is shown
        # Windows made early may carry the title for a moment: the main window is looked up
        # again now that the start-up is over.
        main_window = wait_window(display, "^" + TITLE + "$")

        # Open the fixture through the menu and its file dialog.
        keys(display, main_window, "alt+p", "f")
        dialog = wait_window(display, "^(Open|Öffnen)")
        check(dialog is not None, "Projekt / Öffnen shows the file dialog")
        xdo(display, "windowfocus", "--sync", dialog)
        xdo(display, "type", "--delay", "10", project)
        xdo(display, "key", "Return")
        check(wait_gone(display, "^(Open|Öffnen)"), "the file dialog closes on the project")

        # A run: started, ticking for a while, ended; then saved and the program closed.
        # The fixture's macro "Takt" runs on every tenth tick of the run and appends a line. A
        # loaded machine (sanitizers, tests beside this one) may need a while to compile and start
        # the run, so the run goes on until three lines are there or a generous time has passed.
        # The data folder is the user's, never one in the program's folder.
        ticks = folder + "/home/data/VesmaroArvent/SPG/Takte.txt"

        def tick_lines():
            return len(open(ticks).read().splitlines()) if os.path.exists(ticks) else 0

        # On a loaded display server a menu can open after its letter was typed, or another
        # window can still hold the focus: the start is given again until the run shows a tick.
        for _ in range(4):
            keys(display, main_window, "alt+a", "s")
            if wait_for(lambda: tick_lines() >= 1 or program.poll() is not None, 15):
                break
            xdo(display, "key", "Escape")
            xdo(display, "key", "Escape")
        wait_for(lambda: tick_lines() >= 3 or program.poll() is not None, 60)
        check(program.poll() is None, "the program runs on with the run active")
        keys(display, main_window, "alt+a", "b")
        count = tick_lines()
        check(count >= 3, "the engine ticked during the run (%d macro runs)" % count)
        check(not os.path.exists(folder + "/prog/SPG"), "nothing is written into the program folder")
        if count < 3:
            print("windows shown: %s" % visible_titles(display), flush=True)
        keys(display, main_window, "alt+p", "s")
        check(wait_for(lambda: os.path.exists(folder + "/Haus.SPB")),
              "saving made the backup copy first")
        # A switch of the settings window, changed by its own key: it lasts over the restarts.
        keys(display, main_window, "alt+k", "e")
        settings_window = wait_window(display, "^Einstellungen")
        check(settings_window is not None, "Konfigurieren / Einstellungen shows the settings window")
        if settings_window:
            # "&M" names both the macros page and the hint switch, and the page wins; the switch
            # is reached from the one above it, turned on and off again by its own key.
            keys(display, settings_window, "alt+g", "alt+l", "alt+l", "Tab", "space", "Escape")
            check(wait_gone(display, "^Einstellungen"), "Escape closes the settings window")
        # Turning the pages of the settings window and a switch kept in the settings change
        # nothing of the project saved above: the close asks no question ("Nein" if it does).
        before = set(xdo(display, "search", "--onlyvisible", "--name", "^" + TITLE + "$").split())
        keys(display, main_window, "alt+p", "e")
        question = None
        if wait_for(lambda: program.poll() is not None or new_windows(display, before, TITLE), 10):
            question = (new_windows(display, before, TITLE) or [None])[-1]
        check(question is None, "the close asks nothing after an unchanged settings window")
        if question:
            keys(display, question, "alt+n")
        try:
            rc = program.wait(20)
        except subprocess.TimeoutExpired:
            rc = None
        check(rc == 0, "Projekt / Beenden ends the program (exit code %s)" % rc)
        values = settings(folder)
        check(values.get("SHOWHINT") in ("false", "0"),
              "the hint switch turned off in the settings window is stored (%s)" %
              values.get("SHOWHINT"))
        check(values.get("STARTLASTPGM") in (None, "false", "0"),
              "the switch above it is off again (%s)" % values.get("STARTLASTPGM"))
        check(values.get("LOADFILE") == project, "the settings name the project as the last one")
        check("RTG" in values and "MWTOP" in values, "the settings were written at the close")
        r = subprocess.run([TEST_SHELL, "--gtest_filter=SavedProject.*"],
                           env=dict(os.environ, ARVENT_SAVED_PROJECT=project,
                                    ARVENT_FIXTURE_PROJECT=FIXTURE, QT_QPA_PLATFORM="offscreen"),
                           capture_output=True, text=True, timeout=120)
        check(r.returncode == 0 and "[  PASSED  ] 1 test" in r.stdout,
              "the saved project loads equal to the fixture (but for the run's numbers)")
        if r.returncode != 0:
            print(r.stdout[-3000:])

        # Second start with the last project damaged: the load error, and the file kept.
        damaged = open(project, "rb").read()
        damaged = damaged[: len(damaged) // 2]
        open(project, "wb").write(damaged)
        program = start(display, folder)
        main_window = wait_window(display, "^" + TITLE + "$")
        error_box = wait_window(display, "^Fehler")
        check(error_box is not None, "a damaged project shows the load error")
        if error_box:
            keys(display, error_box, "Return")
        # Then the new project's name is asked; cancelled, the program goes on with "NEU".
        ask = wait_window(display, "^Eingabe", 10)
        check(ask is not None, "after the load error a new project's name is asked")
        if ask:
            keys(display, ask, "Escape")
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.0)
        main_window = wait_window(display, "^" + TITLE + "$")
        keys(display, main_window, "alt+p", "e")
        try:
            rc = program.wait(20)
        except subprocess.TimeoutExpired:
            rc = None
        check(rc == 0, "the program closes after the load error (exit code %s)" % rc)
        check(settings(folder).get("SHOWHINT") in ("false", "0"),
              "the hint switch is still off after a restart")
        check(open(project, "rb").read() == damaged, "the damaged project file is kept as it was")

        # The automation switches act and end the program before any window is made.
        service = folder + "/home/data/dbus-1/services/VesmaroArvent.ObjDataCom.service"
        for switch, present in (("-UNREGSERVER", False), ("/REGSERVER", True)):
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=folder + "/home/data",
                       XDG_CONFIG_HOME=folder + "/config", ASAN_OPTIONS="detect_leaks=0")
            env.pop("DISPLAY", None)
            r = subprocess.run([folder + "/prog/VesmaroArvent", switch], env=env, timeout=60,
                               capture_output=True)
            check(r.returncode == 0 and os.path.exists(service) == present,
                  "%s ends at once with the activation file %s" %
                  (switch, "written" if present else "removed"))
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait(10)
        display.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(attempts(main))
