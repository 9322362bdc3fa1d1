"""One scenario on each lane: the scenarios program under Wine with the
scenario's description, and the hosted program on a machine folder written
from the same scenario. Each gives its report lines ("ok   NAME: what",
"FAIL NAME: what (detail)", "note NAME: text")."""

import os
import re

import machine
import tap
from tap import Report
from wine import WineMachine, windows_path_of

# The library calls that Wine's relay trace shows for the program.
TRACED_LOADS = "kernel32.SetDefaultDllDirectories;kernel32.LoadLibraryA;kernel32.LoadLibraryExA"
# The file calls that take a path, and the request for RedirectionGuard, for a
# scenario that traces them.
TRACED_FILES = ("kernel32.GetFullPathNameA;kernel32.CreateFileA;kernel32.DeleteFileA;kernel32.RemoveDirectoryA;"
                "kernel32.SetProcessMitigationPolicy")
EXPECTED_LOADS = 'SetDefaultDllDirectories(00000800) LoadLibraryA("C:\\\\windows\\\\system32\\\\comctl32.dll") '


def program_arguments(exe, descriptions, runner=False, planted=None):
    """The scenarios program's arguments: under Wine with the runner and the
    planted DLL's place; on Windows (tests/windows/README.md and its
    workflow) the same without them."""
    arguments = (["--runner"] if runner else []) + ["--exe", exe]
    if planted:
        arguments += ["--planted", planted]
    return arguments + list(descriptions)


def reports(output, name):
    """The scenarios program's output (TAP) as the reports of the run named
    name: its checks and notes; a failure the program reports as expected on
    its platform ("# TODO") is a note, a bail-out a failure, a line of no
    known form a note; the plan and the summary are left out."""
    read = []
    for report in tap.read(output):
        if report.todo is not None:
            read.append(Report("note", "%s: %s" % (report.name, report.todo)))
        elif report.kind in ("ok", "FAIL", "note"):
            read.append(report)
        elif report.kind == tap.BAIL_OUT:
            read.append(Report("FAIL", "%s: the scenarios program refused" % name, report.name))
        elif report.kind == tap.OTHER:
            read.append(Report("note", "%s: %s" % (name, report.name)))
    return read


def report_lines(output, name):
    """The report lines of reports()."""
    return [report.line() for report in reports(output, name)]


def check_load_trace(name, trace):
    """From the trace: the search limited to the system directory first, then
    comctl32 by its full path, and nothing else loaded by the program itself."""
    calls = re.findall(r"Call KERNEL32\.((?:SetDefaultDllDirectories|LoadLibraryA|LoadLibraryExA)\([^)]*\))",
                       trace)
    traced = "".join(re.sub(r"^(\w+)\([0-9a-f]{8} ", r"\1(", call) + " " for call in calls)
    what = "search limited to the system directory, then comctl32 loaded by its full path"
    return tap.check_line(traced == EXPECTED_LOADS, "%s: %s" % (name, what), "traced: " + (traced or "none"))


def check_file_trace(name, trace):
    """From the trace: file calls were made (the shortcut row's at least), and
    none got a path starting with two separators but the walk's own long path
    form of a drive, \\\\?\\X: (the trace doubles each backslash)."""
    calls = len(re.findall(r"Call KERNEL32\.(?:GetFullPathNameA|CreateFileA|DeleteFileA|RemoveDirectoryA)\(", trace))
    servers = re.findall(r'Call KERNEL32\.[A-Za-z]+\([0-9a-f]{8} "(?:\\\\|/)(?:\\\\|/)(?!\?\\\\[A-Za-z]:)[^\n]*',
                         trace)[:3]
    what = "%d file calls traced, none with a path that names a server" % calls
    lines = [tap.check_line(calls > 0 and not servers, "%s: %s" % (name, what), "; ".join(servers) or "no calls")]
    # ProcessRedirectionTrustPolicy (16), before any file call.
    first = re.search(r"Call KERNEL32\.(SetProcessMitigationPolicy\([0-9a-f]{8},|GetFullPathNameA\()", trace)
    guarded = first is not None and first.group(1) == "SetProcessMitigationPolicy(00000010,"
    what = "RedirectionGuard asked for before the first file call"
    lines.append(tap.check_line(guarded, "%s: %s" % (name, what)))
    return lines


def run_wine(scenario, options, folder, shot=None):
    """The scenario under Wine: a clone of the prefix, the Wine-only settings
    around the program, then the scenarios program with its description."""
    output, status, errors = run_program(scenario, options, folder, shot=shot)
    lines = report_lines(output, scenario.name)
    if status != 0 and not any(line.startswith("FAIL ") for line in lines):
        tail = errors[-300:].replace("\n", " ")
        lines.append(tap.check_line(False, "%s: the scenarios program ended with status %d" % (scenario.name, status),
                                    tail))
    if scenario.trace_loads:
        lines.append(check_load_trace(scenario.name, errors))
    if scenario.trace_files:
        lines += check_file_trace(scenario.name, errors)
    return lines


def run_program(scenario, options, folder, shot=None, expected=None):
    """The scenarios program under Wine on the scenario (its expected results
    from the list at expected, a host path, when given): its TAP lines, its
    status and its standard error."""
    base = options.prefix64 if scenario.bits == 64 else options.prefix
    wine = WineMachine(base, folder, screen=scenario.screen, bits=scenario.bits)
    try:
        description = os.path.join(folder, "scenario.txt")
        with open(description, "w", newline="\n") as out:
            out.write(machine.description_text(scenario))
        env = dict(wine.env)
        if scenario.plant:
            # Native DLLs first, searched as Windows searches for a DLL that is not a known one.
            env["WINEDLLOVERRIDES"] = env.get("WINEDLLOVERRIDES", "") + ";comctl32=n,b"
        if scenario.trace_loads:
            wine.reg_add("HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude", "/d", TRACED_LOADS)
            env["WINEDEBUG"] = "-all,+relay"
        if scenario.trace_files:
            wine.reg_add("HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude", "/d", TRACED_FILES)
            env["WINEDEBUG"] = "-all,+relay"
        if scenario.dpi:
            wine.reg_add("HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                         str(scenario.dpi))
            wine.restart_wineserver()
        errors = os.path.join(folder, "program.err")
        arguments = program_arguments(windows_path_of(options.exe), [windows_path_of(description)],
                                      runner=True, planted=windows_path_of(options.planted))
        if expected:
            arguments = ["--expected", windows_path_of(expected)] + arguments
        with open(errors, "wb") as err:
            output, status = wine.serve([options.program] + arguments, env=env, stderr=err,
                                        shot=shot or os.path.join(folder, "dialog.png"))
        return output, status, open(errors, "rb").read().decode("utf-8", "replace")
    finally:
        wine.close()


def hosted_skip(scenario):
    """Why the hosted program is not run for a scenario, or None."""
    if scenario.hosted_differs:
        return "an intended difference: " + scenario.hosted_differs
    if scenario.command_line is not None:
        return "the hosted program's tail is its arguments"
    if scenario.bits == 64:
        return "the hosted stand-in is a 32-bit machine"
    if scenario.no_dialog:
        return "the hosted program's template is built in"
    return None


def run_hosted(scenario, options, folder):
    """The scenario on the hosted program: the same items on a machine folder,
    the program started the same way, OK pressed by a key byte on stdin."""
    label = "hosted " + scenario.name
    skip = hosted_skip(scenario)
    if skip:
        return [tap.note_line("%s: not run, %s" % (label, skip))]
    folder = os.path.join(folder, "machine")
    run = machine.run_hosted(folder, scenario, options.hosted, skeleton=["C:\\windows\\system32"])
    output = run.stdout.decode("utf-8", "replace")[-300:].replace("\n", " ")
    lines = [tap.check_line(run.returncode == 0, "%s: ends with status 0 after OK" % label,
                            "status %d: %s" % (run.returncode, output))]
    passed, text, detail = machine.end_state_line(
        scenario.items, scenario.kept, machine.items_present(folder, scenario.items))
    lines.append(tap.check_line(passed, "%s: %s" % (label, text), detail))
    return lines
