#!/usr/bin/env python3
"""A serial converter set up by a new user in the real program, on an X server of its own, with
the converter simulator on a pseudo-terminal pair: a first start with an empty settings folder;
the interface dialog alone, its serial entry chosen, the simulator's port typed and searched;
the converter is found and answers; the program closed with the settings written holds the port
and the kind, and a second start probes the converter on that port without any further step.

A picture of the dialog is kept in the artifacts folder.

Arguments: the program, the screen photographer, the converter simulator, the artifacts folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the shared helpers leave no compiled copy in the sources
from xprogram import (Converter, Display, attempts, check, failures, keys, settings, start,
                      wait_for, wait_gone, wait_window, xdo)

PROGRAM, SCREEN_SHOT, CONVERTER_SIM, ARTIFACTS = sys.argv[1:5]
TITLE = "ZVK6XXPC"
STATUS_REQUEST = "rx 81 06 C9"  # the probe's status request as the simulator reports it


def shot(display, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb",
               ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([SCREEN_SHOT, os.path.join(ARTIFACTS, name + ".png")], env=env, timeout=60,
                   capture_output=True)


def close_program(display, program):
    main_window = wait_window(display, "^" + TITLE + "$")
    keys(display, main_window, "alt+p", "e")
    try:
        return program.wait(20)
    except subprocess.TimeoutExpired:
        return None


def main():
    folder = tempfile.mkdtemp(prefix="arvent-converter-")
    display = Display()
    converter = Converter(folder, CONVERTER_SIM)
    program = None
    try:
        check(converter.sim is not None and wait_for(lambda: converter.seen("ready"), 10),
              "the converter simulator is ready on its pseudo-terminal")
        os.makedirs(folder + "/prog")
        shutil.copy(PROGRAM, folder + "/prog/VesmaroArvent")

        # First start, nothing stored: no converter is probed.
        program = start(display, folder)
        check(wait_window(display, "^" + TITLE + "$") is not None, "the main window shows")
        wait_window(display, "^Modulauswahl", 20)
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.0)
        check(not converter.seen(STATUS_REQUEST), "a fresh start probes no serial port")

        # The interface dialog: the serial entry, the port typed, the search.
        main_window = wait_window(display, "^" + TITLE + "$")
        keys(display, main_window, "alt+k", "h")
        dialog = wait_window(display, "^Schnittstelle$")
        check(dialog is not None, "Konfigurieren / Hardware-Schnittstelle shows the dialog")
        # From the house code the focus goes to the search button, the central code and then
        # the converter list, where the serial entry is the third.
        keys(display, dialog, "Tab", "Tab", "Tab", "Down", "Down")
        # The port box, now shown, comes first in the focus order.
        keys(display, dialog, "shift+Tab", "shift+Tab", "shift+Tab", "ctrl+a")
        xdo(display, "type", "--delay", "10", converter.port())
        # Leaving the port box goes on to the search button ("alt+s" also names "Schließen").
        keys(display, dialog, "Tab", "space")
        check(wait_for(lambda: converter.seen(STATUS_REQUEST), 20),
              "Schnittstelle suchen probes the typed port")
        time.sleep(2.0)
        shot(display, "interface-dialog-converter-found")
        keys(display, dialog, "Escape")
        wait_gone(display, "^Schnittstelle$", 10)

        rc = close_program(display, program)
        check(rc == 0, "the program closes (exit code %s)" % rc)
        values = settings(folder)
        check(values.get("COMNAM") == converter.port(),
              "the found port is stored (%s)" % values.get("COMNAM"))
        check(values.get("CONTID") == "10", "the converter's kind is stored (%s)" %
              values.get("CONTID"))

        # Second start: the stored converter is probed at once.
        converter.lines.clear()
        program = start(display, folder)
        check(wait_for(lambda: converter.seen(STATUS_REQUEST), 30),
              "a restart probes the stored converter")
        wait_window(display, "^" + TITLE + "$")
        wait_window(display, "^Modulauswahl", 10)
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.0)
        rc = close_program(display, program)
        check(rc == 0, "the program closes again (exit code %s)" % rc)
    finally:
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
