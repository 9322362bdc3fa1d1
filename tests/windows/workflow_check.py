"""The Windows workflow parses, and its steps are the project's own commands:
the build's packages only, the build of the Windows preset, the descriptions
the Wine lane's harness writes, and on the runner the scenarios program with
the arguments the Wine lane gives it (less what only Wine needs) and the files
the README lists, its TAP output kept whatever the result; each job on a
pinned runner with a time limit, and the workflow's token able to read only.
(tests/windows/lint-workflow lints it with actionlint.)"""

import os
import re
import sys

import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine", "harness"))

from scenario_runs import program_arguments  # noqa: E402
from tap import check_line  # noqa: E402

DESCRIPTIONS = "build/windows/tests/scenarios"


def check(passed, what, failures):
    print(check_line(passed, "workflow: " + what))
    if not passed:
        failures.append(what)


def main():
    failures = []
    workflow = yaml.safe_load(open(os.path.join(ROOT, ".github", "workflows", "windows.yml")))
    jobs = workflow.get("jobs", {})
    check(set(jobs) == {"build", "scenarios"}, "two jobs, build and scenarios", failures)
    check(workflow.get("permissions") == {"contents": "read"}, "the token may only read the repository", failures)
    for name, job in sorted(jobs.items()):
        check(not job.get("runs-on", "-latest").endswith("-latest"),
              "job %s runs on a pinned runner (%s)" % (name, job.get("runs-on")), failures)
        check(isinstance(job.get("timeout-minutes"), int) and 0 < job["timeout-minutes"] <= 60,
              "job %s has a time limit of at most an hour" % name, failures)
    build = [step.get("run", "") for step in jobs.get("build", {}).get("steps", [])]
    check("scripts/install-deps --build" in build, "the build job installs only what the build needs", failures)
    check("cmake --preset windows -DMARLUN_WERROR=ON && cmake --build --preset windows" in build,
          "the build is the Windows preset's, warnings as errors", failures)
    check("tests/wine/run --write-descriptions " + DESCRIPTIONS in build,
          "the descriptions are the harness's", failures)
    runner = jobs.get("scenarios", {})
    check(runner.get("runs-on", "").startswith("windows"), "the scenarios run on a Windows runner", failures)
    runs = [step["run"].strip() for step in runner.get("steps", []) if "run" in step]
    expected = " ".join(["tests\\marlun-scenarios.exe"] + program_arguments("marlun.exe", ["tests\\scenarios"]))
    kept = "marlun-test/scenarios.tap"
    check(len(runs) == 1 and runs[0].splitlines()[0] == expected + " > scenarios.tap" and
          runs[0].splitlines()[-1] == "exit /b %status%",
          "the one command is the Wine lane's program and arguments, its TAP kept, its status the step's: "
          + expected, failures)
    uploads = [step for step in runner.get("steps", []) if step.get("uses", "").startswith("actions/upload-artifact")]
    check(any(step.get("if") == "always()" and step.get("with", {}).get("path") == kept for step in uploads),
          "the TAP output is uploaded on failure too", failures)
    readme = open(os.path.join(HERE, "README.md")).read()
    check(expected in readme, "the README gives the same command", failures)
    uploaded = [line.strip() for step in jobs.get("build", {}).get("steps", [])
                for line in step.get("with", {}).get("path", "").splitlines() if line.strip()]
    listed = ["build/windows/" + name for name in re.findall(r"^\| `([^`]+)` \|", readme, re.M)]
    check(sorted(uploaded) == sorted(listed), "it copies the files the README lists", failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
