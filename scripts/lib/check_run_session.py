"""Runs `scripts/run consumer` on a pseudo-terminal as a person at the keyboard would: waits for the
sign-in screen, types a number and taps, and leaves (by `quit`, then again by Ctrl-C); each time
the stand-in backend must be gone afterwards, its work folder removed and its port closed.

    LAB_BUILD_DIR=<build folder> python3 scripts/lib/check_run_session.py

LAB_BUILD_DIR names the build whose executables scripts/run uses (nothing is built here).
"""
import os
import pty
import re
import select
import signal
import socket
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TIMEOUT = 60.0


class Session:
    """scripts/run on a new terminal. The terminal's first process starts it and outlives it, as a
    person's shell does, so nothing run from it is ended by the terminal closing before the checks."""

    def __init__(self):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # A handler, not "ignore": scripts/run starts with Ctrl-C's default action.
            signal.signal(signal.SIGINT, lambda *_: None)
            status = subprocess.call(["bash", "scripts/run", "consumer"], cwd=ROOT)
            print(f"\nscripts/run ended: {status}", flush=True)
            try:
                sys.stdin.read()
            finally:
                os._exit(0)
        self.output = ""

    def wait_for(self, pattern):
        """Reads the terminal until `pattern` (a regular expression) shows; returns the match."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            found = re.search(pattern, self.output)
            if found:
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                self.fail(f"{pattern!r} did not show within {TIMEOUT:.0f} s")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:  # the terminal closed: every program on it has ended
                    chunk = b""
                if not chunk:
                    found = re.search(pattern, self.output)
                    if found:
                        return found
                    self.fail(f"the session ended before {pattern!r} showed")
                self.output += chunk.decode("utf-8", "replace")

    def type(self, text):
        os.write(self.fd, text.encode())

    def status(self):
        """scripts/run's exit status (negative: the signal that ended it)."""
        return int(self.wait_for(r"scripts/run ended: (-?\d+)").group(1))

    def close(self):
        os.close(self.fd)
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)

    def fail(self, why):
        print(f"FAILED: {why}\n--- terminal ---\n{self.output}\n---", file=sys.stderr)
        self.close()
        sys.exit(1)


def processes_using(folder):
    """Processes whose command line names `folder` (the stand-in is started with --data in it)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if folder.encode() in f.read():
                    found.append(int(entry))
        except OSError:
            pass
    return found


def check(leave, expected_status):
    session = Session()
    started = session.wait_for(r"run: stand-in backend at (http://127\.0\.0\.1:(\d+)) \(request log: (\S+)\)")
    port, work = int(started.group(2)), os.path.dirname(started.group(3))
    # Start-up logs its companions' lines after the first screens, so the prompt need not follow the
    # screen at once: the screen itself is what a person waits for.
    # Lines are matched as [^\n]*\n: with .*\r?\n a carriage return could go to either part, and the
    # search backtracks exponentially over a long screen that does not match.
    session.wait_for(r"--- screen at [0-9.]+ s ---\r?\n(?:[^\n]*\n)*?input PhoneNumber placeholder "
                     r"(?:[^\n]*\n)*?---\r?\n")
    if not processes_using(work):
        session.fail("no stand-in is running while the app runs")
    # A seeded consumer's number: the stand-in answers that it is registered, and the code page
    # shows its cooldown.
    session.type("type PhoneNumber 09122222222\r")
    session.type("tap SendOtp\r")
    session.wait_for(r"tapped \"SendOtp\"")
    session.wait_for(r"text \"4[0-4]\"")
    session.wait_for(r"> $")
    session.type(leave)
    if leave.startswith("quit"):
        session.wait_for(r"\nbye\r?\n")
    status = session.status()
    if status != expected_status:
        session.fail(f"scripts/run ended with {status}, not {expected_status}")
    # scripts/run waits for the stand-in it stops, so nothing is left by the time it has ended.
    if processes_using(work):
        session.fail(f"the stand-in is still running: {processes_using(work)}")
    if os.path.exists(work):
        session.fail(f"the stand-in's work folder {work} is still there")
    with socket.socket() as probe:
        if probe.connect_ex(("127.0.0.1", port)) == 0:
            session.fail(f"port {port} still answers")
    session.close()
    print(f"scripts/run consumer, left by {leave!r}: status {status}, stand-in gone")


def main():
    if not os.environ.get("LAB_BUILD_DIR"):
        print("LAB_BUILD_DIR must name a build folder", file=sys.stderr)
        return 2
    check("quit\r", 0)
    # Ctrl-C reaches every program in the terminal's foreground: the app ends, then scripts/run.
    check("\x03", 130)
    return 0


if __name__ == "__main__":
    sys.exit(main())
