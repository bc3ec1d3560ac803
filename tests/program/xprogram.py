"""What the tests that drive the real program on an X server share: a display of their own
(Xvfb, started here and ended by its pid), xdotool as the user's keyboard and mouse, waits that
poll with a bounded time, the program started with a settings and data folder of its own, and
the list of failed checks.
"""
import os
import subprocess
import threading
import time

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


class Display:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            self.name = ":" + f.readline().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def xdo(display, *args):
    env = dict(os.environ, DISPLAY=display.name)
    r = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30)
    return r.stdout.strip()


def wait_window(display, pattern, timeout=30.0):
    end = time.time() + timeout
    while time.time() < end:
        ids = xdo(display, "search", "--onlyvisible", "--name", pattern).split()
        if ids:
            return ids[-1]
        time.sleep(0.2)
    return None


def wait_gone(display, pattern, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        if not xdo(display, "search", "--onlyvisible", "--name", pattern):
            return True
        time.sleep(0.2)
    return False


def keys(display, window, *sequence):
    # A window not found in time is a failed step, not the end of the script: the second
    # attempt still runs.
    if window is None:
        check(False, "a window to type %s into was there" % " ".join(sequence))
        return
    xdo(display, "windowfocus", "--sync", window)
    time.sleep(0.3)
    for k in sequence:
        xdo(display, "key", k)
        time.sleep(0.8)


def wait_for(condition, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def start(display, folder):
    env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb",
               HOME=folder + "/home", XDG_CONFIG_HOME=folder + "/config",
               XDG_DATA_HOME=folder + "/home/data", XDG_RUNTIME_DIR=folder + "/run",
               ASAN_OPTIONS="detect_leaks=0")
    os.makedirs(folder + "/run", mode=0o700, exist_ok=True)
    return subprocess.Popen([folder + "/prog/VesmaroArvent"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def settings(folder):
    path = folder + "/config/Talverk/Vesmaro.conf"
    values = {}
    if os.path.exists(path):
        for line in open(path, encoding="utf-8", errors="replace"):
            if "=" in line:
                k, v = line.strip().split("=", 1)
                values[k.upper()] = v.strip('"')
    return values


def new_windows(display, before, title):
    found = xdo(display, "search", "--onlyvisible", "--name", "^" + title + "$").split()
    return [w for w in found if w not in before]


def visible_titles(display):
    ids = xdo(display, "search", "--onlyvisible", "--name", ".").split()
    return [xdo(display, "getwindowname", i) for i in ids]


def attempts(main):
    """Runs a script's main twice at most: a desktop driven by synthetic input on a loaded
    machine can lose a key now and then; a fault of the program fails both attempts, a lost key
    only one."""
    for attempt in (1, 2):
        failures.clear()
        if main() == 0:
            return 0
        print("attempt %d failed: %s" % (attempt, "; ".join(failures)), flush=True)
    return 1


class Converter:
    """socat's pty pair and the simulator on its converter end; the simulator's lines are
    collected by a reader thread."""

    def __init__(self, folder, simulator):
        self.program_end = folder + "/program"
        self.socat = subprocess.Popen(
            ["socat", "pty,raw,echo=0,link=" + self.program_end,
             "pty,raw,echo=0,link=" + folder + "/converter"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.sim = None
        self.lines = []
        if not wait_for(lambda: os.path.exists(self.program_end) and
                        os.path.exists(folder + "/converter"), 10):
            return
        self.sim = subprocess.Popen([simulator, folder + "/converter"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.sim.stdout:
            self.lines.append(line.strip())

    def port(self):
        return os.path.realpath(self.program_end)

    def tell(self, command):
        self.sim.stdin.write(command + "\n")
        self.sim.stdin.flush()

    def seen(self, prefix):
        return any(line.startswith(prefix) for line in list(self.lines))

    def close(self):
        for p in (self.sim, self.socat):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)


def watchdog(seconds, processes):
    """Ends the script after `seconds`, and first the processes that `processes()` names, whatever
    step it hangs in: a window that never comes or a tool that never answers must not hold CI."""
    def expire():
        print("FAIL the script still ran after %d s: ended by its watchdog" % seconds, flush=True)
        for p in reversed(processes()):
            if p.poll() is None:
                p.kill()
        os._exit(1)

    timer = threading.Timer(seconds, expire)
    timer.daemon = True
    timer.start()
    return timer
