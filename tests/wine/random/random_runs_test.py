"""Tests of the random runs' own parts, without Wine: the comparison of two
end states with the intended differences, the runner's planted faults, and
the shrinker.

  python3 -B tests/wine/random/random_runs_test.py
"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

from case_generator import DEFAULT_CASE, default_case, describe, generate, shrink, simpler_changes  # noqa: E402
from case_machine import machine_of  # noqa: E402
from intended_differences import INTENDED, explained  # noqa: E402
import random_runs  # noqa: E402

USER = "tester"


def end_state(files, status="exit 0", registry=()):
    return {"status": status, "files": sorted(files), "registry": sorted(registry)}


def machine(tail, entries=()):
    return {"tail": tail, "cwd": "", "entries": [list(entry) for entry in entries]}


# Each intended difference: a machine that has its cause, the side and the
# line the cause gives there, and lines one folder away from it, which no
# intended difference may accept.
INTENDED_ROWS = [
    {"name": "blank-on-the-way", "machine": machine("C:\\Apps \\Marlith"), "side": "wine",
     "without": machine("C:\\Apps\\Marlith"),
     "line": "f Apps \\Marlith\\doc\\LICENSE",
     "away": ["f Apps \\doc\\LICENSE", "f Apps \\Marlith\\sub\\doc\\LICENSE", "f Apps \\Marlit\\doc\\LICENSE"]},
    {"name": "long-path-form-as-written", "machine": machine("\\\\?\\C:\\Apps\\Marlith\\."), "side": "hosted",
     "without": machine("C:\\Apps\\Marlith\\."),
     "line": "f Apps\\Marlith\\doc\\LICENSE",
     "away": ["f Apps\\doc\\LICENSE", "f Apps\\Marlith\\sub\\doc\\LICENSE", "f Apps\\Other\\doc\\LICENSE"]},
    {"name": "names-ending-in-periods", "machine": machine("C:\\Apps\\Marlith.."), "side": "wine",
     "without": machine("C:\\Apps\\Marlith."), "either_side": True,
     "line": "f Apps\\Marlith.\\doc\\LICENSE",
     "away": ["f Apps\\Marlith\\doc\\LICENSE", "f Apps\\doc\\LICENSE", "f Apps\\Marlith.\\sub\\doc\\LICENSE"]},
    {"name": "own-link", "side": "wine", "line": "l Apps\\Marlith\\data",
     "machine": machine("C:\\Apps\\Marlith", [["Apps\\Marlith\\data", "link", "Linked\\data"]]),
     "without": machine("C:\\Apps\\Marlith", [["Apps\\Marlith\\data", "dir", False]]),
     "away": ["l Apps\\Marlith\\data\\sub", "d Apps\\Marlith\\doc", "l Apps\\Marlith\\doc", "d Apps\\Marlith\\dat"]},
    {"name": "read-only-directories", "side": "wine", "line": "d Apps\\Marlith\\data",
     "machine": machine("C:\\Apps\\Marlith", [["Apps\\Marlith\\data", "dir", True]]),
     "without": machine("C:\\Apps\\Marlith", [["Apps\\Marlith\\data", "dir", False]]),
     "away": ["d Apps\\Marlith\\doc", "d Apps\\Marlith\\data\\sub", "d Apps"]},
    {"name": "read-only-directories", "side": "hosted", "line": "d Apps\\Marlith\\data read-only",
     "machine": machine("C:\\Apps\\Marlith", [["Apps\\Marlith\\data", "dir", True]]),
     "without": machine("C:\\Apps\\Marlith", [["Apps\\Marlith\\data", "dir", False]]),
     "away": ["d Apps\\Marlith\\doc read-only", "d Apps\\Marlith\\data\\sub", "d Apps\\Marlith\\data\\sub read-only",
              "d Apps\\Marlith\\dat"]},
]


class IntendedDifferences(unittest.TestCase):
    def test_each_accepts_the_line_its_cause_gives_and_not_one_folder_away(self):
        for row in INTENDED_ROWS:
            with self.subTest(row["name"], side=row["side"], line=row["line"]):
                test = INTENDED[row["name"]]
                self.assertTrue(test({}, row["machine"], "files", row["side"], row["line"]))
                for line in row["away"]:
                    self.assertFalse(explained({}, row["machine"], "files", row["side"], line), line)

    def test_every_intended_difference_has_a_row(self):
        self.assertEqual(sorted(INTENDED), sorted(set(row["name"] for row in INTENDED_ROWS)))

    def test_none_accepts_the_line_without_its_cause_or_on_the_other_side(self):
        for row in INTENDED_ROWS:
            other = {"wine": "hosted", "hosted": "wine"}[row["side"]]
            with self.subTest(row["name"], side=row["side"], line=row["line"]):
                self.assertFalse(explained({}, row["without"], "files", row["side"], row["line"]))
                if not row.get("either_side"):
                    self.assertFalse(explained({}, row["machine"], "files", other, row["line"]))


class Comparison(unittest.TestCase):
    """unexplained() on end states of a generated case."""

    def setUp(self):
        self.case = default_case()
        self.machine = machine_of(self.case, USER)
        self.same = ["d Apps", "f Apps\\Marlith\\settings.cfg"]

    def test_equal_end_states_differ_in_nothing(self):
        state = end_state(self.same)
        self.assertEqual(random_runs.unexplained(self.case, self.machine, state, end_state(self.same)), [])

    def test_a_planted_difference_is_found(self):
        rows = [
            {"name": "a file kept hosted", "wine": end_state(self.same),
             "hosted": end_state(self.same + ["f Apps\\Marlith\\doc\\LICENSE"]),
             "found": "only hosted: f Apps\\Marlith\\doc\\LICENSE"},
            {"name": "a directory kept under Wine", "wine": end_state(self.same + ["d Apps\\Marlith\\data"]),
             "hosted": end_state(self.same), "found": "only under Wine: d Apps\\Marlith\\data"},
            {"name": "another exit status", "wine": end_state(self.same, status="exit 1"),
             "hosted": end_state(self.same), "found": "only under Wine: exit 1; only hosted: exit 0"},
            {"name": "a registry value kept hosted", "wine": end_state(self.same),
             "hosted": end_state(self.same, registry=["value marlith|DisplayName"]),
             "found": "only hosted: value marlith|DisplayName"},
        ]
        for row in rows:
            with self.subTest(row["name"]):
                found = random_runs.unexplained(self.case, self.machine, row["wine"], row["hosted"])
                self.assertEqual("; ".join(found), row["found"])

    def test_planted_faults_are_found_in_the_cases_they_touch(self):
        scenario = random_runs.scenario_of(self.machine, set())
        outcomes = random_runs.planted_outcomes(self.case, self.machine, scenario, end_state([]), end_state([]))
        self.assertEqual(len(outcomes), len(random_runs.PLANTED_FAULTS))
        for fault, found in outcomes:
            with self.subTest(fault):
                self.assertTrue(found)

    def test_a_planted_fault_hidden_by_a_wide_difference_shows(self):
        # With every file line explained, the runner's own check reports each planted fault hidden.
        scenario = random_runs.scenario_of(self.machine, set())
        original = dict(INTENDED)
        INTENDED["accepts-everything"] = lambda case, machine, part, side, line: True
        try:
            outcomes = random_runs.planted_outcomes(self.case, self.machine, scenario, end_state([]), end_state([]))
        finally:
            INTENDED.clear()
            INTENDED.update(original)
        self.assertTrue(outcomes)
        self.assertFalse(any(found for _, found in outcomes))


def _has(case, field, entry):
    return entry in case[field]


class Shrinker(unittest.TestCase):
    # The difference: the tail ends in a period and doc\LICENSE is read-only.
    SPELLING = ["end", "."]

    def differs(self, case, attempt=0):
        return _has(case, "spelling", self.SPELLING) and case["items"].get("doc\\LICENSE") == "read-only"

    def drawn_case(self):
        """A drawn case with many deviations, the difference's cause added."""
        case = max((generate("shrink", index) for index in range(40)), key=lambda case: len(describe(case)))
        case["spelling"] = case["spelling"] + [["case", 1, "upper"], self.SPELLING]
        case["items"] = dict(case["items"], **{"doc\\LICENSE": "read-only", "marlsd.exe": "absent"})
        return case

    def test_a_smaller_case_still_shows_the_difference(self):
        case = self.drawn_case()
        self.assertTrue(self.differs(case))
        shrunk, attempts = shrink(case, self.differs, 250)
        self.assertTrue(self.differs(shrunk))
        self.assertLess(len(describe(shrunk)), len(describe(case)))
        self.assertEqual(shrunk["spelling"], [self.SPELLING])
        self.assertEqual(shrunk["items"], {"doc\\LICENSE": "read-only"})
        for field in DEFAULT_CASE:
            if field not in ("spelling", "items", "package"):
                self.assertEqual(shrunk[field], DEFAULT_CASE[field], field)
        self.assertGreater(attempts, 0)

    def test_no_attempt_beyond_the_limit(self):
        calls = []
        shrunk, attempts = shrink(self.drawn_case(), lambda case, attempt: calls.append(attempt) or True, 3)
        self.assertEqual((attempts, calls), (3, [1, 2, 3]))

    def test_a_case_that_no_longer_differs_is_not_taken(self):
        case = self.drawn_case()
        shrunk, _ = shrink(case, lambda smaller, attempt: False, 250)
        self.assertEqual(shrunk, case)

    def test_each_change_moves_one_step_toward_the_default_and_leaves_the_case_as_it_was(self):
        for index in range(30):
            case = generate("changes", index)
            before = describe(case)
            for change in simpler_changes(case):
                smaller = change(case)
                self.assertEqual(describe(case), before)
                if smaller is None:
                    continue
                with self.subTest(index=index, change=describe(smaller)):
                    self.assertNotEqual(smaller, case)
                    moved = [field for field in DEFAULT_CASE if smaller[field] != case[field]]
                    self.assertEqual(len(moved), 1)
                    self.assertTrue(_one_step(moved[0], case[moved[0]], smaller[moved[0]]))

    def test_the_standard_install_shrinks_only_to_no_package(self):
        smaller = [change(default_case()) for change in simpler_changes(default_case())]
        self.assertEqual([case for case in smaller if case is not None], [dict(default_case(), package="none")])


def _one_step(field, value, smaller):
    """Whether smaller is one step of value toward the default: the package
    left out, the default itself, one entry fewer, or one name fewer."""
    if field == "package":
        return smaller == "none"
    if smaller == DEFAULT_CASE[field]:
        return True
    if isinstance(value, dict):
        return len(smaller) == len(value) - 1 and all(value[key] == item for key, item in smaller.items())
    if field == "install":
        return smaller == value[:-1]
    return len(smaller) == len(value) - 1 and all(entry in value for entry in smaller)


if __name__ == "__main__":
    unittest.main()
