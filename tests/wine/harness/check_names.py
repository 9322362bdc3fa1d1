"""The names of the passed checks in a run's report, scenario by scenario:
each "ok" line without what an end state lists (and without the count of
traced file calls). tests/wine/check_names.txt holds the checks the bash
harness made before this one replaced it; every Wine run of all scenarios
must still pass each of them (check_kept_names). Given a second report, the
names that one has and the other lacks.

  python3 tests/wine/harness/check_names.py REPORT [OTHER_REPORT]
"""

import collections
import os
import re
import sys

import tap

KEPT_NAMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_names.txt")


def check_names(lines):
    names = collections.Counter()
    for report in tap.read(lines):
        if report.ok:
            name = re.sub(r"(: end state).*", r"\1", report.name)
            names[re.sub(r": \d+ file calls traced", ": N file calls traced", name)] += 1
    return names


def _read(report):
    with open(report, encoding="utf-8", errors="replace") as lines:
        return check_names(lines)


def check_kept_names(results, kept=KEPT_NAMES):
    """The report line: every check of the kept list passed in results (a
    report's lines) as often as the list names it."""
    listed = _read(kept)
    missing = sorted((listed - check_names(results)).elements())
    what = "each of the %d checks the bash harness made passed" % sum(listed.values())
    if missing:
        shown = missing[:12] + (["and %d more" % (len(missing) - 12)] if len(missing) > 12 else [])
        return tap.check_line(False, "check-names: " + what, "missing: " + "; ".join(shown))
    return tap.check_line(True, "check-names: " + what)


def main(arguments):
    first = _read(arguments[0])
    if len(arguments) == 1:
        for name in sorted(first.elements()):
            print(name)
        return 0
    second = _read(arguments[1])
    scenarios = sorted(set(name.split(":")[0] for name in first + second))
    differ = 0
    for scenario in scenarios:
        mine = collections.Counter({n: c for n, c in first.items() if n.split(":")[0] == scenario})
        theirs = collections.Counter({n: c for n, c in second.items() if n.split(":")[0] == scenario})
        same = mine == theirs
        differ += not same
        print("%-32s %3d %3d %s" % (scenario, sum(mine.values()), sum(theirs.values()), "same" if same else "DIFFER"))
        for name in sorted((mine - theirs).elements()):
            print("    only in the first: " + name)
        for name in sorted((theirs - mine).elements()):
            print("    only in the second: " + name)
    print("%d checks and %d checks; %d scenarios differ" % (sum(first.values()), sum(second.values()), differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
