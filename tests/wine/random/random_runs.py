"""Random differential runs: generated cases under Wine and on the hosted
program, their end states compared. Started by tests/wine/run --random N
--seed S once the base prefix is made; prints one line per differing case
(with the case in words, its shrunk form and both end states) and a summary.

Each lane is a clone of the base prefix with its own Xvfb display and one
persistent wineserver; a lane runs its cases one after another, putting its
drive folder and the Uninstall key back to the base between them, so that
only two short registry-tool starts and the probe cost Wine time per case.
"""

import argparse
import errno
import fcntl
import os
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time
import traceback

from case_generator import describe, generate, simpler_changes
from case_machine import (
    UNINSTALL_PARENT, base_listing, drive_listing, host_path, machine_of, registry_listing,
    registry_text, remove_non_base, write_entries)
from intended_differences import explained, check_readme_table

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_MACHINE = os.path.join(HERE, "..", "..", "..", "scripts", "lib", "wine_machine.sh")
UNINSTALL_KEY = UNINSTALL_PARENT + "\\Uninstall"
HOSTED_SKELETON = ["windows\\system32", "users\\%s\\Desktop"]
SHRINK_ATTEMPTS = 250
SHRINKS = 4  # differing cases shrunk in one run; the others are shown as drawn
SHRUNK_LOCK = threading.Lock()


def run_fresh_copy(arguments, **options):
    """subprocess.run of a program just copied: while another lane's child,
    forked between the copy's open and close, still holds it for writing, the
    start fails with ETXTBSY, so it is tried again."""
    for _ in range(50):
        try:
            return subprocess.run(arguments, **options)
        except OSError as error:
            if error.errno != errno.ETXTBSY:
                raise
            time.sleep(0.05)
    return subprocess.run(arguments, **options)


F_SETLEASE = getattr(fcntl, "F_SETLEASE", 1024)
F_SETSIG = getattr(fcntl, "F_SETSIG", 10)


def wait_until_let_go(folder, seconds=5):
    """Waits until no other process holds a file under folder. Another lane's
    child, forked while this lane had a file open for writing and not yet
    started, holds it for a moment, and the hosted program rightly takes a file
    another process holds for one in use. A write lease is granted only on a
    file no one else holds (its break would be signalled with SIGURG, ignored)."""
    deadline = time.monotonic() + seconds
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            while True:
                try:
                    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
                except OSError:
                    break
                try:
                    fcntl.fcntl(fd, F_SETSIG, signal.SIGURG)
                    fcntl.fcntl(fd, F_SETLEASE, fcntl.F_WRLCK)
                    fcntl.fcntl(fd, F_SETLEASE, fcntl.F_UNLCK)
                    break
                except OSError as error:
                    if error.errno != errno.EAGAIN or time.monotonic() > deadline:
                        break
                    time.sleep(0.005)
                finally:
                    os.close(fd)


def windows_path_of(path):
    return "Z:" + path.replace("/", "\\")


class Lane:
    """One clone of the base prefix, its display and its warm wineserver."""

    def __init__(self, number, options, base):
        self.options = options
        self.base = base
        self.dir = os.path.join(options.scratch, "lane-%02d" % number)
        self.prefix = os.path.join(self.dir, "prefix")
        self.drive = os.path.join(self.prefix, "drive_c")
        os.makedirs(self.dir)
        subprocess.run(["bash", "-c", 'source "$1"; clone_prefix "$2" "$3"', "-", WINE_MACHINE,
                        options.prefix, self.prefix], check=True)
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            display = numbers.readline().strip()
        self.env = dict(os.environ, WINEPREFIX=self.prefix, DISPLAY=":" + display)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def wine(self, arguments, env=None, timeout=60):
        return subprocess.run(["wine"] + arguments, env=env or self.env, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def run_wine(self, machine):
        """The case under Wine: its end state (status, files, registry)."""
        remove_non_base(self.drive, self.base)
        write_entries(self.drive, machine["entries"], machine["exe"], self.options.exe)
        imported = os.path.join(self.dir, "case.reg")
        with open(imported, "w", newline="") as out:
            out.write(registry_text(machine["registry"], delete_first=True))
        self.wine(["regedit", "/s", windows_path_of(imported)])
        env = dict(self.env, MARLUN_PROBE_SCENARIO="random", MARLUN_PROBE_END="bm_click",
                   MARLUN_PROBE_EXE="C:\\" + machine["exe"], MARLUN_PROBE_TAIL=machine["tail"],
                   MARLUN_PROBE_CWD="C:\\" + machine["cwd"])
        if machine["profile"] is None:
            env["MARLUN_PROBE_USERPROFILE_UNSET"] = "1"
        elif machine["profile"] != "C:\\users\\" + self.options.user:
            env["MARLUN_PROBE_USERPROFILE"] = machine["profile"]
        if machine["held"]:
            env["MARLUN_PROBE_HOLD"] = "C:\\" + machine["held"]
        probe = self.wine([self.options.probe], env=env, timeout=90)
        failures = [line for line in probe.stdout.decode("utf-8", "replace").splitlines()
                    if line.startswith("FAIL")]
        status = "exit %d" % probe.returncode + "".join("; " + line.strip() for line in failures)
        exported = os.path.join(self.dir, "after.reg")
        if os.path.exists(exported):
            os.unlink(exported)
        self.wine(["reg", "export", UNINSTALL_KEY, windows_path_of(exported), "/y"])
        raw = open(exported, "rb").read() if os.path.exists(exported) else b""
        return {"status": status, "files": drive_listing(self.drive, self.base, self.base),
                "registry": registry_listing(raw)}

    def run_hosted(self, machine):
        """The case on the hosted program with an equivalent machine folder."""
        folder = os.path.join(self.dir, "machine")
        shutil.rmtree(folder, ignore_errors=True)
        drive = os.path.join(folder, "drive_c")
        skeleton = [path % self.options.user if "%" in path else path for path in HOSTED_SKELETON]
        for path in skeleton:
            os.makedirs(host_path(drive, path))
        hosted = self.options.hosted
        write_entries(drive, machine["entries"], machine["exe"], hosted if machine["exe_inside"] else None)
        with open(os.path.join(folder, "registry.reg"), "w", newline="") as out:
            out.write(registry_text(machine["registry"], delete_first=False))
        env = {k: v for k, v in os.environ.items() if k.upper() != "USERPROFILE"}
        env.update(MARLUN_MACHINE=folder, windir="C:\\windows")
        if machine["profile"] is not None:
            env["USERPROFILE"] = machine["profile"]
        program = host_path(drive, machine["exe"]) if machine["exe_inside"] else hosted
        wait_until_let_go(folder)
        held = None
        if machine["held"]:
            held = os.open(host_path(drive, machine["held"]), os.O_RDONLY)
            fcntl.flock(held, fcntl.LOCK_EX)
        try:
            run = run_fresh_copy([program, machine["tail"]], input=b"\r",
                                 cwd=host_path(drive, machine["cwd"]), env=env, timeout=60,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        finally:
            if held is not None:
                os.close(held)
        status = "exit %d" % run.returncode
        if run.returncode != 0:
            status += "; " + run.stdout.decode("utf-8", "replace")[-300:].strip()
        expected = set()
        for path in skeleton:
            names = path.split("\\")
            expected |= set("/".join(names[:depth]) for depth in range(1, len(names) + 1))
        raw = open(os.path.join(folder, "registry.reg"), "rb").read()
        return {"status": status, "files": drive_listing(drive, self.base, expected),
                "registry": registry_listing(raw)}

    def differs(self, case):
        """Both end states and the differences between them that no intended one explains."""
        machine = machine_of(case, self.options.user)
        wine = self.run_wine(machine)
        hosted = self.run_hosted(machine)
        differences = []
        for part in ("status", "files", "registry"):
            left, right = wine[part], hosted[part]
            if part == "status":
                left, right = [left], [right]
            only_wine = [line for line in left if line not in right]
            only_hosted = [line for line in right if line not in left]
            for line in only_wine:
                if not explained(case, machine, part, "wine", line):
                    differences.append("only under Wine: %s" % line)
            for line in only_hosted:
                if not explained(case, machine, part, "hosted", line):
                    differences.append("only hosted: %s" % line)
        return differences, wine, hosted, machine

    def shrink(self, case):
        """A case nearer the default that still differs, and how many runs it
        took: rounds of the simpler changes, each kept when the difference stays."""
        attempts = 0
        progress = True
        while progress and attempts < SHRINK_ATTEMPTS:
            progress = False
            for change in simpler_changes(case):
                smaller = change(case)
                if smaller is None or attempts >= SHRINK_ATTEMPTS:
                    continue
                attempts += 1
                found = self.differs(smaller)[0]
                if os.environ.get("MARLUN_RANDOM_VERBOSE"):
                    print("  shrink attempt %d: %s -> %s" % (
                        attempts, "; ".join(describe(smaller)), found[:2]), file=sys.stderr, flush=True)
                if found:
                    case = smaller
                    progress = True
        return case, attempts


def state_text(state, install):
    """An end state, one entry a line, with the install directory written %i."""
    lines = ["    status: " + state["status"]]
    lines += ["    " + line for line in state["files"]] or ["    (no files of the case)"]
    lines += ["    " + line for line in state["registry"]] or ["    (no Uninstall key)"]
    return "\n".join(line.replace(install, "%i") for line in lines)


def report(options, index, case, lane):
    differences, wine, hosted, machine = lane.differs(case)
    if not differences:
        return None
    with SHRUNK_LOCK:
        shrink = options.shrinks_left > 0
        options.shrinks_left -= 1
    shrunk, attempts = lane.shrink(case) if shrink else (case, 0)
    shrunk_differences, wine, hosted, machine = lane.differs(shrunk)
    lines = ["FAIL random seed %s case %d: %s" % (options.seed, index, "; ".join(differences[:6]))]
    lines.append("  the case: " + "; ".join(describe(case)))
    if shrink:
        lines.append("  shrunk (%d runs): %s" % (attempts, "; ".join(describe(shrunk))))
    else:
        lines.append("  not shrunk: %d cases already were in this run" % SHRINKS)
    lines.append("  its tail %r, current directory C:\\%s, program C:\\%s, USERPROFILE %r" % (
        machine["tail"], machine["cwd"], machine["exe"], machine["profile"]))
    lines.append("  its differences: " + "; ".join(shrunk_differences or ["none (flaky)"]))
    install = "\\".join(shrunk["install"])
    lines.append("  end state under Wine (%%i: %s):\n%s" % (install, state_text(wine, install)))
    lines.append("  end state hosted:\n" + state_text(hosted, install))
    lines.append("  rerun: tests/wine/run --random %d --seed %s --first %d --hosted ..." % (
        1, options.seed, index))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    for name in ("exe", "probe", "hosted", "prefix", "scratch", "user", "readme"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--cases", type=int, required=True)
    parser.add_argument("--seed", required=True)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--jobs", type=int, default=8)
    options = parser.parse_args()
    options.shrinks_left = SHRINKS
    problem = check_readme_table(options.readme)
    if problem:
        print("FAIL random: " + problem)
        return 1

    started = time.time()
    base = base_listing(os.path.join(options.prefix, "drive_c"))
    indices = queue.Queue()
    for index in range(options.first, options.first + options.cases):
        indices.put(index)
    failures = []
    errors = []
    lock = threading.Lock()

    def work(number):
        lane = None
        try:
            lane = Lane(number, options, base)
            while True:
                try:
                    index = indices.get_nowait()
                except queue.Empty:
                    return
                try:
                    text = report(options, index, generate(options.seed, index), lane)
                except Exception:  # the case could not be run: a failure of its own
                    text = "FAIL random seed %s case %d: not run\n%s" % (
                        options.seed, index, traceback.format_exc())
                if text:
                    with lock:
                        failures.append((index, text))
                        print(text, flush=True)
        except Exception as error:  # a lane that breaks is a failure of the run
            with lock:
                errors.append("FAIL random lane %d: %r" % (number, error))
        finally:
            if lane is not None:
                lane.close()

    lanes = [threading.Thread(target=work, args=(n,)) for n in range(min(options.jobs, options.cases))]
    for thread in lanes:
        thread.start()
    for thread in lanes:
        thread.join()
    for line in errors:
        print(line)
    seconds = time.time() - started
    print("random: %d cases of seed %s in %.0f s on %d lanes, %.0f cases per minute, %d differ" % (
        options.cases, options.seed, seconds, len(lanes), options.cases * 60 / seconds, len(failures)))
    return 1 if failures or errors else 0


if __name__ == "__main__":
    sys.exit(main())
