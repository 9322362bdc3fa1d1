"""Tests of the one reader of report lines, without Wine: a table of the
scenarios program's TAP lines, the harness's own report lines and malformed
ones, each read as its record and written back as its report line; and the
readers built on it (a run's reports, the check names).

  python3 -B tests/wine/harness/tap_test.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from check_names import check_names  # noqa: E402
from scenario_runs import report_lines  # noqa: E402
import tap  # noqa: E402
from tap import Report  # noqa: E402

# Each line, its record, and its report line (None: the same as the line).
ROWS = [
    {"name": "TAP pass", "line": "ok 1 - standard: exit code 0",
     "report": Report("ok", "standard: exit code 0", number=1), "written": "ok   standard: exit code 0"},
    {"name": "TAP failure with its detail", "line": "not ok 12 - standard: end state # still there: dir C:\\a",
     "report": Report("FAIL", "standard: end state", "still there: dir C:\\a", 12),
     "written": "FAIL standard: end state (still there: dir C:\\a)"},
    {"name": "TAP failure whose detail holds the separator again", "line": "not ok 2 - s: w # a # b",
     "report": Report("FAIL", "s: w", "a # b", 2), "written": "FAIL s: w (a # b)"},
    {"name": "TAP failure expected on the platform", "line":
     "not ok 3 - s: end state # TODO expected on wine: a reason; removed: file C:\\f",
     "report": Report("FAIL", "s: end state", "TODO expected on wine: a reason; removed: file C:\\f", 3,
                      todo="expected on wine: a reason; removed: file C:\\f"),
     "written": "FAIL s: end state (TODO expected on wine: a reason; removed: file C:\\f)"},
    {"name": "TAP directive in another case", "line": "not ok 4 - s: w # todo later",
     "report": Report("FAIL", "s: w", "todo later", 4, todo="later"), "written": "FAIL s: w (todo later)"},
    {"name": "TAP failure without a detail", "line": "not ok 5 - s: w", "report": Report("FAIL", "s: w", number=5),
     "written": "FAIL s: w"},
    {"name": "TAP pass with a directive", "line": "ok 6 - s: w # SKIP not here",
     "report": Report("ok", "s: w", "SKIP not here", 6), "written": "ok   s: w (SKIP not here)"},
    {"name": "TAP comment", "line": "# standard: the dialog shown",
     "report": Report("note", "standard: the dialog shown"), "written": "note standard: the dialog shown"},
    {"name": "TAP comment of the end state", "line": "# state f doc\\LICENSE read-only",
     "report": Report("note", "state f doc\\LICENSE read-only"), "written": "note state f doc\\LICENSE read-only"},
    {"name": "empty TAP comment", "line": "#", "report": Report("note", ""), "written": "note "},
    {"name": "plan", "line": "1..748", "report": Report(tap.PLAN, "1..748")},
    {"name": "summary", "line": "3 passed, 1 failed", "report": Report(tap.SUMMARY, "3 passed, 1 failed")},
    {"name": "summary with expected failures", "line": "3 passed, 0 failed, 2 expected on wine",
     "report": Report(tap.SUMMARY, "3 passed, 0 failed, 2 expected on wine")},
    {"name": "bail-out", "line": "Bail out! no such file", "report": Report(tap.BAIL_OUT, "Bail out! no such file",
                                                                            "no such file")},
    {"name": "report pass", "line": "ok   exe: imports known DLLs only (kernel32.dll )",
     "report": Report("ok", "exe: imports known DLLs only (kernel32.dll )")},
    {"name": "report failure with its detail", "line": "FAIL hosted s: ends with status 0 (status 1: a (b) c)",
     "report": Report("FAIL", "hosted s: ends with status 0", "status 1: a (b) c")},
    {"name": "report failure with a parenthesis in its name", "line": "FAIL minimised (SW_SHOW): end state (x)",
     "report": Report("FAIL", "minimised (SW_SHOW): end state", "x")},
    {"name": "report failure without a detail", "line": "FAIL exe: the checksum",
     "report": Report("FAIL", "exe: the checksum")},
    {"name": "report failure ending in an unmatched parenthesis", "line": "FAIL s: w x)",
     "report": Report("FAIL", "s: w x)")},
    {"name": "report note", "line": "note s: not run, a reason", "report": Report("note", "s: not run, a reason")},
    {"name": "line break and carriage return dropped", "line": "ok 7 - s: w\r\n",
     "report": Report("ok", "s: w", number=7), "written": "ok   s: w"},
    # Malformed: a failure stays a failure; anything else is no check.
    {"name": "not ok without a number", "line": "not ok - s: w",
     "report": Report("FAIL", "not ok - s: w", "not a TAP line of a check"),
     "written": "FAIL not ok - s: w (not a TAP line of a check)"},
    {"name": "not ok without a name", "line": "not ok 8",
     "report": Report("FAIL", "not ok 8", "not a TAP line of a check"),
     "written": "FAIL not ok 8 (not a TAP line of a check)"},
    {"name": "ok without its dash", "line": "ok 9 s: w", "report": Report(tap.OTHER, "ok 9 s: w")},
    {"name": "ok alone", "line": "ok", "report": Report(tap.OTHER, "ok")},
    {"name": "okay is no pass", "line": "okay 1 - s: w", "report": Report(tap.OTHER, "okay 1 - s: w")},
    {"name": "a report pass with one blank", "line": "ok s: w", "report": Report(tap.OTHER, "ok s: w")},
    {"name": "hash without a blank", "line": "#x", "report": Report(tap.OTHER, "#x")},
    {"name": "plan with words", "line": "1..3 checks", "report": Report(tap.OTHER, "1..3 checks")},
    {"name": "an indented check", "line": "  ok 1 - s: w", "report": Report(tap.OTHER, "  ok 1 - s: w")},
    {"name": "empty line", "line": "", "report": Report(tap.OTHER, "")},
]


class Reader(unittest.TestCase):
    def test_each_line_is_read_as_its_record_and_written_back(self):
        for row in ROWS:
            with self.subTest(row["name"]):
                report = tap.read_line(row["line"])
                self.assertEqual(report, row["report"])
                self.assertEqual(report.line(), row.get("written", row["line"].rstrip("\r\n")))

    def test_a_failure_counts_unless_the_platform_expects_it(self):
        reports = tap.read(row["line"] for row in ROWS)
        self.assertEqual(tap.counts(reports), (
            sum(row["report"].kind == "ok" for row in ROWS),
            sum(row["report"].kind == "FAIL" and row["report"].todo is None for row in ROWS)))
        self.assertEqual([report.name for report in reports if report.kind == "FAIL" and not report.failed],
                         ["s: end state", "s: w"])

    def test_the_writers_make_the_lines_the_reader_reads_back(self):
        rows = [
            (tap.check_line(True, "exe: PE checksum correct", "not shown"), "ok   exe: PE checksum correct",
             Report("ok", "exe: PE checksum correct")),
            (tap.check_line(False, "s: end state", "missing: file C:\\a (x)"),
             "FAIL s: end state (missing: file C:\\a (x))", Report("FAIL", "s: end state", "missing: file C:\\a (x)")),
            (tap.check_line(False, "s: w"), "FAIL s: w", Report("FAIL", "s: w")),
            (tap.note_line("hosted s: not run, why"), "note hosted s: not run, why",
             Report("note", "hosted s: not run, why")),
        ]
        for written, line, report in rows:
            with self.subTest(line):
                self.assertEqual(written, line)
                self.assertEqual(tap.read_line(written), report)


class Readers(unittest.TestCase):
    def test_a_runs_reports_turn_expected_failures_bail_outs_and_strays_into_its_own_lines(self):
        output = ["1..4", "ok 1 - s: exit code 0", "not ok 2 - s: end state # removed: file C:\\f",
                  "not ok 3 - s: shortcut # TODO expected on wine: why; detail", "# s: a note", "stray output",
                  "not ok - s: cut short", "Bail out! no description", "2 passed, 1 failed, 1 expected on wine"]
        self.assertEqual(report_lines(output, "s"), [
            "ok   s: exit code 0", "FAIL s: end state (removed: file C:\\f)",
            "note s: shortcut: expected on wine: why; detail",
            "note s: a note", "note s: stray output", "FAIL not ok - s: cut short (not a TAP line of a check)",
            "FAIL s: the scenarios program refused (Bail out! no description)"])

    def test_check_names_are_the_passes_of_either_form(self):
        lines = ["ok   s: a\n", "ok 2 - s: b", "FAIL s: c (x)", "not ok 4 - s: d # y", "note s: e", "ok s: f",
                 "ok   s: end state: 3 of 4 items removed, kept: [dir C:\\a]", "ok   t: 41 file calls traced, none"]
        self.assertEqual(sorted(check_names(lines).elements()),
                         ["s: a", "s: b", "s: end state", "t: N file calls traced, none"])


if __name__ == "__main__":
    unittest.main()
