#!/usr/bin/env python3
"""kep-type as the run script starts it: the staged server with its candidate window program,
then kep-type on a terminal of its own. Its status line shows the input modes from the start;
they change on Shift (F2) and on the input menu's items chosen with Ctrl-T, which lists the
items; a tag that names no item says so. On quit kep-type says nothing of a server it did not
start, and kep-type --stop ends it with the programs it started. Then kep-type run alone starts a
server itself, which keeps running after it quits until kep-type --stop, as it says.

Every wait is for what the screen or the system comes to show, with a generous bound.

    kep_type_modes_end_to_end.py STAGED_ROOT BIN_FOLDER
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

BOUND = 120  # seconds: a loaded machine starts the server and its window slowly
F2 = b"\x1bOQ"  # stands for Shift pressed alone
CTRL_T = b"\x14"
ESCAPE = b"\x1b"
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


class Failure(Exception):
    pass


def wait_until(condition, what):
    deadline = time.monotonic() + BOUND
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.05)


def window_serves(runtime):
    """The candidate window program holds its port's lock (as scripts/run.sh waits for it)."""
    try:
        inode = os.stat(os.path.join(runtime, "IMKKEPCANDIDATEWINDOW_RECEIVER.lock")).st_ino
    except FileNotFoundError:
        return False
    with open("/proc/locks") as locks:
        return any(f":{inode} " in line for line in locks)


def session_processes(runtime):
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as environ:
                if f"KEP_RUNTIME_DIR={runtime}".encode() in environ.read().split(b"\0"):
                    found.append(int(name))
        except OSError:
            pass
    return found


def describe(pids):
    described = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
            with open(f"/proc/{pid}/stat") as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            command, state = "(gone)", "?"
        described.append(f"{pid} [{state}] {command}")
    return "; ".join(described)


class Terminal:
    """kep-type on a pseudo-terminal 200 columns wide; what it draws, escapes removed."""

    def __init__(self, program, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(program, [program], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        self.seen = b""  # drawn since the last key sent

    def send(self, keys):
        self.seen = b""
        os.write(self.fd, keys)

    def read_some(self, deadline):
        ready, _, _ = select.select([self.fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # kep-type ended and the terminal closed
            return False
        self.seen += data
        return bool(data)

    def text(self):
        return ESCAPES.sub(b"", self.seen).decode("utf-8", "replace")

    def expect(self, wanted, what):
        deadline = time.monotonic() + BOUND
        while wanted not in self.text():
            if time.monotonic() > deadline or not self.read_some(deadline):
                raise Failure(f"{what}: expected {wanted!r} on the screen, which showed:\n{self.text()}")

    def wait_for_exit(self):
        deadline = time.monotonic() + BOUND
        while time.monotonic() < deadline:
            self.read_some(min(deadline, time.monotonic() + 0.5))
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                return os.waitstatus_to_exitcode(status)
        raise Failure("kep-type did not end after Escape")


def stop_system(bin_folder, env):
    """kep-type --stop ends the server and every program it started."""
    stop = subprocess.run([f"{bin_folder}/kep-type", "--stop"], env=env, capture_output=True,
                          text=True, timeout=BOUND)
    if stop.returncode != 0 or "IMKKEP (pid " not in stop.stdout:
        raise Failure(f"kep-type --stop: status {stop.returncode}\n{stop.stdout}{stop.stderr}")
    try:
        wait_until(lambda: not session_processes(env["KEP_RUNTIME_DIR"]),
                   "programs of the server still run after kep-type --stop")
    except Failure as failure:
        raise Failure(f"{failure}: {describe(session_processes(env['KEP_RUNTIME_DIR']))}\n"
                      f"kep-type --stop said:\n{stop.stdout}") from None


def run(root, bin_folder, work):
    env = dict(os.environ)
    for unset in ("XDG_RUNTIME_DIR", "KEP_RENDER_DIR", "KEP_SCREENS"):
        env.pop(unset, None)
    env.update(HOME=f"{work}/home", KEP_RUNTIME_DIR=f"{work}/run",
               XDG_STATE_HOME=f"{work}/state", KEP_ROOT=root, TERM="xterm")
    os.makedirs(env["HOME"])
    os.makedirs(env["KEP_RUNTIME_DIR"], mode=0o700)
    os.makedirs(env["XDG_STATE_HOME"])
    runtime = env["KEP_RUNTIME_DIR"]
    server_program = f"{root}/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP"
    with open(f"{work}/server.log", "wb") as log:
        server = subprocess.Popen([server_program], env=env, stderr=log)
    try:
        wait_until(lambda: window_serves(runtime), "the candidate window program did not start")
        screen = Terminal(f"{bin_folder}/kep-type", env)
        screen.expect("中 | ", "the modes at the start")
        steps = [
            (F2, "英 | ", "Shift switches to English"),
            (F2, "中 | ", "Shift switches back to Chinese"),
            (CTRL_T, "1003 ", "Ctrl-T lists the menu's items with their tags"),
            (b"1003\r", "全角字母", "the menu's full-width letters item"),
            (CTRL_T + b"1010\r", "繁体", "the menu's traditional output item"),
            (CTRL_T + b"77\r", "menu item 77 does nothing: no such item", "a tag of no item"),
        ]
        for keys, wanted, what in steps:
            screen.send(keys)
            screen.expect(wanted, what)
        screen.send(ESCAPE)
        status = screen.wait_for_exit()
        while screen.read_some(time.monotonic() + BOUND):  # the rest of what it wrote, to its end
            pass
        # The server is the run script's: kep-type does not say that it keeps running, for the
        # script stops it next.
        if "keeps running" in screen.text():
            raise Failure("kep-type said a server it did not start keeps running")
        if status != 0:
            raise Failure(f"kep-type ended with status {status}")
        if server.poll() is not None:
            raise Failure("the server ended with kep-type")

        stop_system(bin_folder, env)
        server.wait(timeout=BOUND)

        # Alone, kep-type starts the server from its bundle; it outlives kep-type.
        screen = Terminal(f"{bin_folder}/kep-type", env)
        screen.expect("中 | ", "the modes with a server kep-type started")
        screen.send(ESCAPE)
        screen.expect("The input-method server IMKKEP (pid ", "kep-type's word on the server it started")
        if screen.wait_for_exit() != 0:
            raise Failure("kep-type alone did not end cleanly")
        if not session_processes(runtime):
            raise Failure("the server kep-type started did not outlive it")
        stop_system(bin_folder, env)
    finally:
        if server.poll() is None:
            server.terminate()
            server.wait()


def main():
    root, bin_folder = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="kep-type-modes.")
    try:
        run(root, bin_folder, work)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        try:
            with open(f"{work}/server.log", errors="replace") as log:
                print("server log:\n" + log.read()[-4000:], file=sys.stderr)
        except OSError:
            pass
        return 1
    finally:
        for pid in session_processes(f"{work}/run"):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(work, ignore_errors=True)
    print("kep-type shows the modes and they change on Shift and the menu's items")
    return 0


if __name__ == "__main__":
    sys.exit(main())
