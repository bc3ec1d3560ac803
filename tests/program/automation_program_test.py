#!/usr/bin/env python3
"""The real program as the automation server on a session bus of its own (dbus-run-session):
"-REGSERVER" writes the activation file; a client's call (gdbus) starts the program by activation
and is answered; a second start for a client while the program runs ends at once and the clients
keep reaching the running program; that program is ended by its process id; "-UNREGSERVER"
removes the file.

Arguments: the program (the script calls itself under dbus-run-session with "--inner").
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
SERVICE = "VesmaroArvent.ObjDataCom"
INTERFACE = "VesmaroArvent.IObjDataCom"
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def gdbus(dest, path, method, *args):
    r = subprocess.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path,
                        "--method", method, *args], capture_output=True, text=True, timeout=90)
    return r.stdout.strip() if r.returncode == 0 else "ERROR " + r.stderr.strip()


def call(method, *args):
    return gdbus(SERVICE, "/ObjDataCom", INTERFACE + "." + method, *args)


def owner_pid():
    out = gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.GetConnectionUnixProcessID", SERVICE)
    m = re.match(r"\(uint32 (\d+),\)", out)
    return int(m.group(1)) if m else None


def inner():
    # The first call starts the program through its activation file.
    check(call("GetSysVersion", "0", "0", "0", "'Client'") == "(2, 2, 20, 100108, 'Client')",
          "a call starts the program by activation and is answered")
    pid = owner_pid()
    check(pid is not None, "the name has an owner")
    count = call("GetObjCnt")
    check(re.match(r"\(int16 \d+,\)", count) is not None, "the object count is answered: " + count)
    # A second start for a client while the program runs: it ends by itself, without a window.
    started = time.time()
    second = subprocess.run([PROGRAM, "-AUTOMATION"], capture_output=True, timeout=90)
    check(second.returncode == 0, "the second start ends with code 0")
    check(time.time() - started < 60, "the second start ends at once")
    check(call("GetSysVersion", "1", "1", "1", "''") == "(2, 2, 20, 100108, '')",
          "the running program still answers")
    check(owner_pid() == pid, "the same program serves the name")
    check(call("RunMakro", "'Fehlt'") == "(-2,)", "no run: RunMakro gives -2")
    if pid:
        os.kill(pid, signal.SIGTERM)
        end = time.time() + 30
        while time.time() < end and os.path.exists("/proc/%d" % pid):
            time.sleep(0.2)
    return 1 if failures else 0


def outer():
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ)
        for var, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache")):
            env[var] = os.path.join(tmp, sub)
            os.makedirs(env[var])
        env["QT_QPA_PLATFORM"] = "offscreen"
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        service_file = os.path.join(env["XDG_DATA_HOME"], "dbus-1", "services",
                                    SERVICE + ".service")
        r = subprocess.run([PROGRAM, "-REGSERVER"], env=env, timeout=90)
        check(r.returncode == 0 and os.path.exists(service_file), "-REGSERVER writes the file")
        with open(service_file, encoding="utf-8") as f:
            text = f.read()
        check('Exec="%s" -AUTOMATION' % os.path.abspath(PROGRAM) in text,
              "the file starts this program for clients")
        r = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                            PROGRAM, "--inner"], env=env, timeout=240)
        check(r.returncode == 0, "the bus part passed")
        r = subprocess.run([PROGRAM, "-UNREGSERVER"], env=env, timeout=90)
        check(r.returncode == 0 and not os.path.exists(service_file),
              "-UNREGSERVER removes the file")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(inner() if sys.argv[2:3] == ["--inner"] else outer())
