"""Random differential runs: generated cases under Wine and on the hosted
program, their end states compared. Started by tests/wine/run --random N
--seed S once the base prefix is made; prints one line per differing case
(with the case in words, its shrunk form and both end states) and a summary.

Each lane is a process of its own (harness/lanes.py) with a clone of the base
prefix, its own Xvfb display and one persistent wineserver; a lane runs its
cases one after another, putting its drive folder and the Uninstall key back
to the base between them, so that only two short registry-tool starts and the
probe cost Wine time per case, and sends each case's report back.
"""

import argparse
import multiprocessing
import os
import shutil
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import case_generator  # noqa: E402
from case_generator import describe, generate, shrink  # noqa: E402
from case_machine import UNINSTALL_PARENT, base_listing, machine_of, registry_listing  # noqa: E402
from intended_differences import explained, check_readme_table  # noqa: E402
from lanes import run_in_lanes  # noqa: E402
import machine as machine_writer  # noqa: E402
from machine import Item, Scenario  # noqa: E402
import tap  # noqa: E402
from wine import WineMachine, windows_path_of  # noqa: E402

HOSTED_SKELETON = ["windows\\system32", "users\\%s\\Desktop"]
SHRINK_ATTEMPTS = 250
SHRINKS = 4  # differing cases shrunk in one run; the others are shown as drawn


def scenario_of(machine, base_dirs):
    """The case as a scenario both sides are given: its entries (less those no
    machine can hold: a file with entries below it, a directory or a link where
    the base prefix has a directory), its registry keys, how the program is started; the end state
    listed whole."""
    items = []
    links = []
    # A file that another entry lies below is a directory on the machine.
    folders = set()
    for path, _, _ in machine["entries"]:
        names = path.lower().split("\\")
        folders.update("\\".join(names[:depth]) for depth in range(1, len(names)))
    files = set(path.lower() for path, kind, _ in machine["entries"] if kind == "file")
    for path, kind, read_only in machine["entries"]:
        folded = path.lower()
        if kind == "link":
            # Made last; where a file stands on its way, or the base prefix has
            # a directory of that name, there is no link.
            names = folded.split("\\")
            blocked = folded in base_dirs or any(
                "\\".join(names[:depth]) in files - folders for depth in range(1, len(names)))
            if not blocked:
                links.append(("C:\\" + path, "C:\\" + read_only))
            continue
        if (kind == "file" and folded in folders) or (kind == "dir" and folded in base_dirs):
            continue
        items.append(Item(kind, "C:\\" + path, read_only=bool(read_only)))
    keys = [["HKLM\\" + UNINSTALL_PARENT.split("\\", 1)[1] + "\\" + "\\".join(names), values]
            for names, values in machine["registry"]]
    for key, values in keys + machine["elsewhere"]:
        items.append(Item.key(key))
        items += [Item.value(key, name, int(data, 16) if kind == "dword" else data) for name, kind, data in values]
    exe = "C:\\" + machine["exe"]
    # The tail in its short names (short_tail), each side's own: Wine's
    # hashed ones, the stand-in's as NTFS makes them.
    return Scenario("random", snapshot=True, exe=exe, install=exe if machine["exe_inside"] else None,
                    tail=machine["tail"], cwd="C:\\" + machine["cwd"], profile=machine["profile"],
                    profile_unset=machine["profile"] is None,
                    hold="C:\\" + machine["held"] if machine["held"] else None,
                    short_tail=machine["short_tail"], items=items, links=links)


def scenario_elsewhere(scenario):
    """The scenario's keys outside the Uninstall key, with their items."""
    uninstall = "HKLM\\" + UNINSTALL_PARENT.split("\\", 1)[1] + "\\uninstall"
    keys = []
    for item in scenario.items:
        folded = item.path.lower()
        if item.kind == "key" and not (folded == uninstall or folded.startswith(uninstall + "\\")):
            keys.append((item.path, item))
    return keys


def walk_roots(scenario):
    return ([item.path for item in scenario.items if item.kind in ("dir", "file")] + [scenario.exe] +
            [path for path, _ in scenario.links])


def below_drive(lines):
    """File lines with their paths below C:\\ (no drive), as reports show them."""
    return sorted(line.replace(" C:\\", " ", 1) for line in lines)


def unexplained(case, machine, wine, hosted):
    """The lines of two end states found on one side only that no intended difference explains."""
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
    return differences


# The runner's own check, on every case's end states: a row skipped on one
# side (its target, which both sides removed, put back on that side's end
# state) must show as a difference in every case it touches, whatever the
# intended differences accept. [side, kind, the row's target below its folder]
PLANTED_FAULTS = [["hosted", "f", "doc\\README.HTM"], ["wine", "f", "doc\\README.HTM"],
                  ["hosted", "f", "Desktop\\marlith.lnk"], ["wine", "d", "data"],
                  ["hosted", "d", "data"]]


def planted_outcomes(case, machine, scenario, wine, hosted):
    """[fault, found] for each planted fault that touches the case: its
    target was made and both sides removed it."""
    outcomes = []
    for side, kind, target in PLANTED_FAULTS:
        made = ["%s %s%s" % (kind, item.path.split("\\", 1)[1], " read-only" if item.read_only else "")
                for item in scenario.items
                if item.kind in ("file", "dir") and item.kind[0] == kind
                and item.path.lower().endswith("\\" + target.lower())]
        removed = [line for line in made if line not in wine["files"] and line not in hosted["files"]]
        if not removed:
            continue
        states = {"wine": wine, "hosted": hosted}
        planted = dict(states[side], files=sorted(states[side]["files"] + removed))
        states[side] = planted
        differences = unexplained(case, machine, states["wine"], states["hosted"])
        found = all(any(difference.endswith(": " + line) for difference in differences) for line in removed)
        outcomes.append(["%s side skips %s" % (side, target), found])
    return outcomes


class Lane:
    """One clone of the base prefix, its display and its warm wineserver."""

    def __init__(self, number, options, base_dirs):
        self.options = options
        self.base_dirs = base_dirs
        self.dir = os.path.join(options.scratch, "lane-%02d" % number)
        self.wine = WineMachine(options.prefix, self.dir, bits=options.bits)
        self.description = os.path.join(self.dir, "case.txt")

    def close(self):
        self.wine.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_wine(self, scenario):
        """The case under Wine: the scenarios program makes it, runs it, lists
        its end state and takes it away again."""
        with open(self.description, "w", newline="\n") as out:
            out.write(machine_writer.description_text(scenario))
        # With the runner, which makes the case's links on the host.
        output, returncode = self.wine.serve(
            [self.options.program, "--runner", "--exe", windows_path_of(self.options.exe),
             windows_path_of(self.description)], timeout=90)
        reports = tap.read(output)
        status = "exit %d" % returncode + "".join("; " + report.line() for report in reports if report.kind == "FAIL")
        notes = [report.name for report in reports if report.kind == "note"]
        state = [note[len("state "):] for note in notes if note.startswith("state ")]
        shorts = [note.split("short tail: ", 1)[1] for note in notes if "short tail: " in note]
        files = [line for line in state if line[:2] in ("d ", "f ", "l ")]
        return {"status": status, "files": below_drive(files), "short_tail": shorts[0] if shorts else None,
                "registry": sorted(line for line in state if line[:2] not in ("d ", "f ", "l "))}

    def run_hosted(self, scenario):
        """The case on the hosted program with a machine folder written from
        the same scenario."""
        folder = os.path.join(self.dir, "machine")
        shutil.rmtree(folder, ignore_errors=True)
        skeleton = ["C:\\" + path.replace("%s", self.options.user) for path in HOSTED_SKELETON]
        short_path = os.path.join(os.path.dirname(self.options.hosted), "short-path-name")
        run = machine_writer.run_hosted(folder, scenario, self.options.hosted, skeleton, stand_in=True,
                                        short_path=short_path)
        status = "exit %d" % run.returncode
        if run.returncode != 0:
            status += "; " + run.stdout.decode("utf-8", "replace")[-300:].strip()
        raw = open(os.path.join(folder, "registry.reg"), "rb").read()
        return {"status": status, "files": below_drive(machine_writer.tree_listing(folder, walk_roots(scenario))),
                "short_tail": run.tail if scenario.short_tail else None,
                "registry": registry_listing(raw, [key for key, _ in scenario_elsewhere(scenario)])}

    def differs(self, case, plants=None):
        """Both end states and the differences between them that no intended
        one explains; with plants (a list), each planted fault's outcome on
        these end states appended to it."""
        machine = machine_of(case, self.options.user)
        scenario = scenario_of(machine, self.base_dirs)
        wine = self.run_wine(scenario)
        hosted = self.run_hosted(scenario)
        differences = unexplained(case, machine, wine, hosted)
        if plants is not None:
            plants += planted_outcomes(case, machine, scenario, wine, hosted)
        return differences, wine, hosted, machine

    def shrink(self, case):
        """A case nearer the default that still differs, and how many runs it took."""
        verbose = os.environ.get("MARLUN_RANDOM_VERBOSE")

        def still_differs(smaller, attempt):
            found = self.differs(smaller)[0]
            if verbose:
                print("  shrink attempt %d: %s -> %s" % (
                    attempt, "; ".join(describe(smaller)), found[:2]), file=sys.stderr, flush=True)
            return bool(found)
        return shrink(case, still_differs, SHRINK_ATTEMPTS)


def state_text(state, install):
    """An end state, one entry a line, with the install directory written %i."""
    lines = ["    status: " + state["status"]]
    lines += ["    " + line for line in state["files"]] or ["    (no files of the case)"]
    lines += ["    " + line for line in state["registry"]] or ["    (no Uninstall key)"]
    return "\n".join(line.replace(install, "%i") for line in lines)


def report(options, index, case, lane, plants, shrinks_left):
    """The case's report when it differs (shrunk while shrinks_left, shared by
    the lanes, is above 0), else None; each planted fault's outcome appended
    to plants."""
    differences, wine, hosted, machine = lane.differs(case, plants)
    if not differences:
        return None
    with shrinks_left.get_lock():
        shrink = shrinks_left.value > 0
        shrinks_left.value -= 1
    shrunk, attempts = lane.shrink(case) if shrink else (case, 0)
    shrunk_differences, wine, hosted, machine = lane.differs(shrunk)
    lines = [tap.check_line(False, "random seed %s case %d: %s" % (options.seed, index, "; ".join(differences[:6])))]
    lines.append("  the case: " + "; ".join(describe(case)))
    if shrink:
        lines.append("  shrunk (%d runs): %s" % (attempts, "; ".join(describe(shrunk))))
    else:
        lines.append("  not shrunk: %d cases already were in this run" % SHRINKS)
    shorts = ["%s %r" % (side, state["short_tail"]) for side, state in (("under Wine", wine), ("hosted", hosted))
              if state.get("short_tail")]
    lines.append("  its tail %r%s, current directory C:\\%s, program C:\\%s, USERPROFILE %r" % (
        machine["tail"], " (%s)" % ", ".join(shorts) if shorts else "",
        machine["cwd"], machine["exe"], machine["profile"]))
    lines.append("  its differences: " + "; ".join(shrunk_differences or ["none (flaky)"]))
    install = "\\".join(shrunk["install"])
    lines.append("  end state under Wine (%%i: %s):\n%s" % (install, state_text(wine, install)))
    lines.append("  end state hosted:\n" + state_text(hosted, install))
    lines.append("  rerun: tests/wine/run --random %d --seed %s --first %d --hosted ..." % (
        1, options.seed, index))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    for name in ("exe", "program", "hosted", "prefix", "scratch", "user", "readme"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--cases", type=int, required=True)
    parser.add_argument("--seed", required=True)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--bits", type=int, default=32)
    parser.add_argument("--jobs", type=int, default=8)
    options = parser.parse_args()
    problem = check_readme_table(options.readme)
    if problem:
        print(tap.check_line(False, "random: " + problem))
        return 1

    started = time.time()
    base_dirs = set(path.lower().replace("/", "\\") for path in base_listing(os.path.join(options.prefix, "drive_c")))
    shrinks_left = multiprocessing.get_context("fork").Value("i", SHRINKS)
    planted = {}
    failures = []
    errors = []

    def run_case(lane, index):
        plants = []
        try:
            text = report(options, index, generate(options.seed, index), lane, plants, shrinks_left)
        except Exception:  # the case could not be run: a failure of its own
            text = "%s\n%s" % (tap.check_line(False, "random seed %s case %d: not run" % (options.seed, index)),
                              traceback.format_exc())
        return text, plants

    # Each lane a process of its own, its cases' reports sent back here.
    cases = list(range(options.first, options.first + options.cases))
    lanes = min(options.jobs, options.cases)
    for kind, what, result in run_in_lanes(lanes, cases, lambda number: Lane(number, options, base_dirs), run_case):
        if kind == "lane":
            errors.append(tap.check_line(False, "random lane %d: %s" % (what, result)))
            continue
        text, plants = result
        for fault, found in plants:
            counts = planted.setdefault(fault, [0, 0, []])
            counts[0] += 1
            counts[1] += found
            if not found:
                counts[2].append(what)
        if text:
            failures.append((what, text))
            print(text, flush=True)
    for line in errors:
        print(line)
    missed = []
    for fault, (touched, found, hidden) in sorted(planted.items()):
        print("random: planted fault, %s: found in %d of the %d cases it touches" % (fault, found, touched))
        if found < touched:
            missed.append(tap.check_line(False, "random: planted fault, %s, hidden in cases %s" % (
                fault, ", ".join(str(index) for index in sorted(hidden)[:12]))))
    for line in missed:
        print(line)
    seconds = time.time() - started
    print("random: %d cases of seed %s in %.0f s on %d lanes, %.0f cases per minute, %d differ" % (
        options.cases, options.seed, seconds, lanes, options.cases * 60 / seconds, len(failures)))
    return 1 if failures or errors or missed else 0


if __name__ == "__main__":
    sys.exit(main())
