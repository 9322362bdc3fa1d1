"""Tests of the check of the kept check names, without Wine: a report that
passes every listed check is ok, whatever an end state lists and however many
file calls were traced; a listed check missing, failed or passed less often
than listed is named.

  python3 -B tests/wine/harness/check_names_test.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from check_names import KEPT_NAMES, check_kept_names  # noqa: E402


def kept_report():
    """A report of every kept check passed once for each time the list names it."""
    with open(KEPT_NAMES) as lines:
        return [line.rstrip("\n") for line in lines if line.startswith("ok ")]


class KeptCheckNames(unittest.TestCase):
    def test_a_report_of_every_kept_check_is_ok(self):
        report = kept_report()
        self.assertGreater(len(report), 700)
        self.assertTrue(check_kept_names(report).startswith("ok   check-names: each of the %d checks" % len(report)))

    def test_details_of_an_end_state_and_traced_counts_do_not_matter(self):
        report = [line + ": 3 of 9 items removed, kept: [dir C:\\x]" if line.endswith(": end state") else line
                  for line in kept_report()] + ["note standard: the dialog shown", "ok   a new check"]
        report = [line.replace(": N file calls traced", ": 41 file calls traced") for line in report]
        self.assertTrue(check_kept_names(report).startswith("ok "))

    def test_a_missing_or_failed_check_is_named(self):
        report = kept_report()
        end_state = "ok   standard: end state"
        rows = [
            {"name": "missing", "report": [line for line in report if line != end_state]},
            {"name": "failed", "report": [("FAIL" + line[4:] + " (still there: x)") if line == end_state else line
                                          for line in report]},
        ]
        for row in rows:
            with self.subTest(row["name"]):
                line = check_kept_names(row["report"])
                self.assertTrue(line.startswith("FAIL check-names: "), line)
                self.assertIn("(missing: " + end_state[len("ok   "):] + ")", line)

    def test_a_check_listed_twice_must_pass_twice(self):
        twice = "ok   standard: exe loads as a data file"
        report = kept_report()
        self.assertEqual(report.count(twice), 2)
        report.remove(twice)
        self.assertIn("(missing: " + twice[len("ok   "):] + ")", check_kept_names(report))


if __name__ == "__main__":
    unittest.main()
