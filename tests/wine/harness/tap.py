"""The one reader of report lines: the scenarios program's TAP ("ok N -
NAME", "not ok N - NAME # DETAIL", "not ok N - NAME # TODO WHY", "# TEXT",
"1..N", "Bail out! WHY", "N passed, M failed") and the harness's own report
lines, which the program writes too without TAP ("ok   NAME", "FAIL NAME
(DETAIL)", "note TEXT"). Each line is read as a Report; Report.line() is its
report line.
"""

import dataclasses
import re
from typing import Optional

# What a line is, besides a check ("ok", "FAIL") or a note.
PLAN, BAIL_OUT, SUMMARY, OTHER = "plan", "bail-out", "summary", "other"

_TAP_CHECK = re.compile(r"(not )?ok (\d+) - (.*)$")
_PLAIN_OK = re.compile(r"ok {3}(\S.*)$")
_SUMMARY = re.compile(r"\d+ passed, \d+ failed(, \d+ expected on \w+)?$")


@dataclasses.dataclass(frozen=True)
class Report:
    """One line read: kind is "ok" or "FAIL" for a check (name "SCENARIO:
    what", why it failed in detail, its number in TAP), "note" for a note
    (its text in name), or PLAN, BAIL_OUT, SUMMARY or OTHER (the line in
    name). A failure expected on the platform (TAP's TODO directive) has
    the reason in todo."""

    kind: str
    name: str
    detail: str = ""
    number: Optional[int] = None
    todo: Optional[str] = None

    @property
    def ok(self):
        return self.kind == "ok"

    @property
    def failed(self):
        """A failure not expected on the platform."""
        return self.kind == "FAIL" and self.todo is None

    def line(self):
        """The harness's report line: "ok   NAME", "FAIL NAME (DETAIL)",
        "note TEXT"; any other line as it was read."""
        if self.kind in ("ok", "FAIL"):
            return "%-4s %s%s" % (self.kind, self.name, " (%s)" % self.detail if self.detail else "")
        if self.kind == "note":
            return "note " + self.name
        return self.name


def check_line(passed, name, detail=""):
    """The report line of one check, its detail shown when it failed:
    "ok   NAME" or "FAIL NAME (DETAIL)"."""
    return Report("ok" if passed else "FAIL", name, "" if passed else detail).line()


def note_line(text):
    """The report line of a note: "note TEXT"."""
    return Report("note", text).line()


def read_line(line):
    """One line (its line break dropped) as a Report. A "not ok" line that is
    not well-formed TAP is a failure of its own, never a note."""
    line = line.rstrip("\r\n")
    match = _TAP_CHECK.match(line)
    if match:
        name, _, directive = match.group(3).partition(" # ")
        todo = directive[len("TODO"):].lstrip() if re.match(r"TODO\b", directive, re.IGNORECASE) else None
        return Report("FAIL" if match.group(1) else "ok", name, directive, int(match.group(2)), todo)
    if line.startswith("not ok"):
        return Report("FAIL", line, "not a TAP line of a check")
    match = _PLAIN_OK.match(line)
    if match:
        return Report("ok", match.group(1))
    if line.startswith("FAIL "):
        name, detail = _detail_split(line[len("FAIL "):])
        return Report("FAIL", name, detail)
    if line.startswith("note "):
        return Report("note", line[len("note "):])
    if line == "#" or line.startswith("# "):
        return Report("note", line[2:])
    if re.match(r"1\.\.\d+$", line):
        return Report(PLAN, line)
    if line.startswith("Bail out!"):
        return Report(BAIL_OUT, line, line[len("Bail out!"):].strip())
    if _SUMMARY.match(line):
        return Report(SUMMARY, line)
    return Report(OTHER, line)


def read(lines):
    """Every line as a Report."""
    return [read_line(line) for line in lines]


def _detail_split(text):
    """"NAME (DETAIL)" as (NAME, DETAIL): the parenthesis group that ends the
    text, found from its end (a detail may hold parentheses of its own);
    (text, "") when none ends it."""
    if not text.endswith(")"):
        return text, ""
    depth = 0
    for at in range(len(text) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(text[at], 0)
        if depth == 0:
            if at > 0 and text[at - 1] == " ":
                return text[:at - 1], text[at + 1:-1]
            return text, ""
    return text, ""


def counts(reports):
    """(passed, failed) checks of a report's records: failures expected on
    the platform count as neither."""
    return sum(report.ok for report in reports), sum(report.failed for report in reports)
