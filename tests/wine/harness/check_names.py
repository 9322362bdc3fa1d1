"""The names of the passed checks in a run's report, scenario by scenario:
each "ok" line without what an end state lists (and without the count of
traced file calls). Given a second report, the
names that one has and the other lacks. tests/wine/check_names.txt is such a
report of names only.

  python3 tests/wine/harness/check_names.py REPORT [OTHER_REPORT]
"""

import collections
import re
import sys


def check_names(report):
    names = collections.Counter()
    for line in open(report, encoding="utf-8", errors="replace"):
        match = re.match(r"ok +(.*?)\n?$", line)
        if match:
            name = re.sub(r"(: end state).*", r"\1", match.group(1))
            names[re.sub(r": \d+ file calls traced", ": N file calls traced", name)] += 1
    return names


def main(arguments):
    first = check_names(arguments[0])
    if len(arguments) == 1:
        for name in sorted(first.elements()):
            print(name)
        return 0
    second = check_names(arguments[1])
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
