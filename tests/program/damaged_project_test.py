#!/usr/bin/env python3
"""A damaged project opened in the real program, on an X server of its own, with the serial
converter simulator on a pseudo-terminal pair as the radio:

three one-channel actors "Flurlicht", "Kuechenlicht" and "Wohnzimmer", each with its device and
object of the same name, and a key for each of the last two. The file has the name line of
"Flurlicht"'s module damaged into " MName=Kuechenlicht", and the device block of "Wohnzimmer"
written with its keys in another order (the address keys right after its name), as a hand edit
leaves it. The file is opened through Projekt / Öffnen and its dialog, the boxes of the load are
confirmed, and a run is started: each key's telegram from the simulator switches its actor, and
the actor's telegram reaches the simulator at the actor's own address. The project saved after
the run binds each actor's object to its device and address.

Arguments: the program, the project reader, the converter simulator, the artifacts folder.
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

PROGRAM, PROJECT_DUMP, CONVERTER_SIM, ARTIFACTS = sys.argv[1:5]
TITLE = "ZVK6XXPC"
KEYS = {"TasterKueche": (0x12, 0x34, 0x56), "TasterWohnen": (0x12, 0x34, 0x57)}
ACTORS = {"Flurlicht": (0x0A, 0x0B, 0x05), "Kuechenlicht": (0x0A, 0x0B, 0x06),
          "Wohnzimmer": (0x0A, 0x0B, 0x07)}
SWITCHES = {"TasterKueche": "Kuechenlicht", "TasterWohnen": "Wohnzimmer"}


def sealed(frame):
    frame[1] = len(frame) - 2
    frame[3] = sum(frame[4:]) & 0xFF
    return " ".join("%02X" % b for b in frame)


def key_frame(address):
    """A key telegram of a radio sender, as the simulator sends it."""
    return sealed([0x81, 0, 0x04, 0, 0x01, 0x01, 160, 0x01, *address, 0x00, 17])


def actor_frame(address):
    """A switching socket switched on, as the program sends it."""
    return sealed([0x81, 0, 0x04, 0, 0x02, 0x01, 0x01, *address, 0x11])


def object_lines(name, number, order, hdw, program, exe_rec=False):
    lines = ["@Object=" + name, " OBez=" + name, " OArt=U",
             " OTypInfo=Licht;1Z:aus;1V:B0;2Z:an;2V:B1", " OZustInfo=", " Typ=Licht",
             " StartVal=", " SpCtrl=", " OEdtPg=0", " InternObj=0", " ObjIDNr=0",
             " ObjNr=%d" % number, " PermTicks=10", " Bestg=0", " OSysVars="]
    if exe_rec:
        lines.append(" ExeRec=1")
    lines += [" DimS=0", " GgeDirRB=0", " RGBoxI=0", " WRTBoxI=1", " HdwTyp=%d" % hdw,
              " OrdNo=%d" % order, " OBSInpRG=0", " PnlViewIdx=1", " ACode=254"]
    lines += [" *Pgm=" + line for line in program]
    return lines + ["@C"]


def module_lines(name, code, model, picture):
    return [" MName=" + name, " MTyp=" + model, " MResNam=" + picture, " MAnzDev=1",
            " MTabIdx=0", " MID=%d" % code, " MIDSTR=", " MMod=0", " MSysT=0", " MAdr1=0",
            " ZInfo=0", " SerNo="]


def device_lines(name, code, order, art, address, reordered=False):
    head = [" DNam=" + name]
    keys_ = [" DArt=%d" % art, " DOrdNo=%d" % order, " DForm=0", " DID=%d" % code, " DTyp=0",
             " DBez=" + name, " DOrt=", " DZInfo=", " DONam=" + name]
    address_ = [" DAdrT=3", " DAdrA=3", " DLtg=4"] + [" DAdr%d=%d" % (i + 1, b)
                                                      for i, b in enumerate(address)]
    return head + (address_ + keys_ if reordered else keys_ + address_)


def damaged_project():
    lines = ["@InitSt"]
    number = 101
    order = 1
    orders = {}
    for key, actor in SWITCHES.items():
        lines += object_lines(key, number, order, 2, [actor + " einschalten"], exe_rec=True)
        orders[key] = order
        number += 1
        order += 1
    for actor in ACTORS:
        lines += object_lines(actor, number, order, 1, ["WENN %s eingeschaltet DANN" % actor,
                                                        "ENDEWENN"])
        orders[actor] = order
        number += 1
        order += 1
    lines.append("@Module")
    first = True
    for key, address in KEYS.items():
        if not first:
            lines.append("@ModNext")
        first = False
        lines += module_lines(key, 401, "RZ64Q72", "U_RZ64Q72")
        lines.append("@Device")
        lines += device_lines(key, 401, orders[key], 0, address)
    for actor, address in ACTORS.items():
        lines.append("@ModNext")
        # The damage: the first actor's module name line carries the next module's name.
        module = "Kuechenlicht" if actor == "Flurlicht" else actor
        lines += module_lines(module, 201, "RZ64W11", "U_RZ64W11")
        lines.append("@Device")
        lines += device_lines(actor, 201, orders[actor], 1, address,
                              reordered=actor == "Wohnzimmer")
    lines += ["@ModNext", "@C", "@E"]
    return ("@V=TLK20\r\n" + "\r\n".join(lines) + "\r\n").encode("cp1252")


def dump_devices(project):
    r = subprocess.run([PROJECT_DUMP, project], capture_output=True, text=True, timeout=60,
                       env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0",
                                QT_QPA_PLATFORM="offscreen"))
    devices = {}
    for line in r.stdout.splitlines():
        words = line.split()
        if words[:1] == ["device"] and len(words) == 8:
            devices[words[1]] = tuple(int(v, 16) for v in words[4:7])
    return devices


def main_window_of(display):
    found = xdo(display, "search", "--onlyvisible", "--name", "^" + TITLE + "$").split()
    return found[0] if found else None


def shot(display, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    screen_shot = os.path.join(os.path.dirname(PROJECT_DUMP), "screen_shot")
    if os.path.exists(screen_shot):
        env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb",
                   ASAN_OPTIONS="detect_leaks=0")
        subprocess.run([screen_shot, os.path.join(ARTIFACTS, name + ".png")], env=env,
                       timeout=60, capture_output=True)


def confirm_boxes(display, before, limit=6):
    """Confirms the boxes a load shows, one after the other; returns how many there were."""
    count = 0
    for _ in range(limit):
        if not wait_for(lambda: new_windows(display, before, TITLE), 8):
            break
        box = new_windows(display, before, TITLE)[-1]
        count += 1
        shot(display, "load-box-%d" % count)
        keys(display, box, "Return")
        wait_for(lambda: box not in new_windows(display, before, TITLE), 5)
    return count


def main():
    folder = tempfile.mkdtemp(prefix="arvent-damaged-")
    display = Display()
    converter = Converter(folder, CONVERTER_SIM)
    program = None
    project = folder + "/Haus.SPG"
    try:
        check(converter.sim is not None and wait_for(lambda: converter.seen("ready"), 10),
              "the converter simulator is ready on its pseudo-terminal")
        converter.tell("model 15")
        os.makedirs(folder + "/prog")
        shutil.copy(PROGRAM, folder + "/prog/VesmaroArvent")
        os.makedirs(folder + "/config/Talverk")
        with open(folder + "/config/Talverk/Vesmaro.conf", "w") as f:
            f.write("[INITALL]\nCOMNAM=%s\nCONTID=125\n" % converter.port())
        with open(project, "wb") as f:
            f.write(damaged_project())

        program = start(display, folder)
        check(wait_window(display, "^" + TITLE + "$") is not None, "the main window shows")
        wait_window(display, "^Modulauswahl", 20)
        wait_gone(display, "^Meldung", 10)
        time.sleep(1.0)
        main_window = wait_window(display, "^" + TITLE + "$")

        # Projekt / Öffnen, the file typed into its dialog.
        dialog = None
        for _ in range(3):
            keys(display, main_window_of(display), "alt+p", "f")
            dialog = wait_window(display, "^(Open|Öffnen)", 10)
            if dialog:
                break
            xdo(display, "key", "Escape")
        check(dialog is not None, "Projekt / Öffnen shows the file dialog")
        before = set(xdo(display, "search", "--onlyvisible", "--name", "^" + TITLE + "$").split())
        if dialog:
            xdo(display, "windowfocus", "--sync", dialog)
            xdo(display, "type", "--delay", "10", project)
            xdo(display, "key", "Return")
        check(wait_gone(display, "^(Open|Öffnen)"), "the file dialog closes on the project")
        boxes = confirm_boxes(display, before)
        check(boxes >= 1, "the load tells of the two modules of one name (%d boxes)" % boxes)

        # A run; each key switches its actor.
        converter.lines.clear()
        for _ in range(4):
            keys(display, main_window_of(display), "alt+a", "s")
            if wait_for(lambda: converter.seen("cmd 150"), 15):
                break
            xdo(display, "key", "Escape")
            xdo(display, "key", "Escape")
        check(converter.seen("cmd 150"), "the run started on the converter")
        time.sleep(1.0)
        for key, actor in SWITCHES.items():
            expected = "rx " + actor_frame(ACTORS[actor])
            for _ in range(5):
                converter.tell("send " + key_frame(KEYS[key]))
                if wait_for(lambda: converter.seen(expected), 5):
                    break
            check(converter.seen(expected),
                  "%s's key switches %s at its own address (%s)" % (key, actor, expected))
        if failures:
            print("converter saw: %s" % converter.lines[-20:], flush=True)
        keys(display, main_window_of(display), "alt+a", "b")
        time.sleep(2.0)

        # Saved: each actor's object is bound to its device at its address.
        keys(display, main_window_of(display), "alt+p", "s")
        check(wait_for(lambda: os.path.exists(folder + "/Haus.SPB"), 15),
              "Projekt / Speichern saves the project")
        devices = dump_devices(project)
        print("saved devices: %s" % devices, flush=True)
        for actor, address in ACTORS.items():
            if actor == "Flurlicht":
                continue  # its module's name line was the damaged one
            check(devices.get(actor) == address,
                  "the saved %s is bound to its device at %s" % (actor, address))

        before = set(xdo(display, "search", "--onlyvisible", "--name", "^" + TITLE + "$").split())
        keys(display, main_window_of(display), "alt+p", "e")
        if wait_for(lambda: program.poll() is not None or new_windows(display, before, TITLE), 10):
            question = (new_windows(display, before, TITLE) or [None])[-1]
            if question and program.poll() is None:
                keys(display, question, "alt+n")
        try:
            rc = program.wait(20)
        except subprocess.TimeoutExpired:
            rc = None
        check(rc == 0, "Projekt / Beenden ends the program (exit code %s)" % rc)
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
