"""The demo's closing listing: what the run removed from the sample machine
and what stayed, in Windows paths, counts first, so that it fits a screen of
32 rows and 80 columns; the registry's details below it.

  python3 scripts/lib/demo_listing.py snapshot MACHINE INSTALL_DIR PROFILE > BEFORE
  python3 scripts/lib/demo_listing.py report MACHINE INSTALL_DIR PROFILE BEFORE

snapshot writes what the package put there (the install directory with what
it holds, the profile's desktop, the registry file) as JSON; report compares
the machine with it. INSTALL_DIR and PROFILE are Windows paths on drive C.
"""

import json
import os
import re
import sys
import textwrap

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "wine", "harness"))

from machine import PACKAGE_FILES, host_path, registry_names  # noqa: E402

UNINSTALL = "hkey_local_machine\\software\\microsoft\\windows\\currentversion\\uninstall"


def windows_path(machine, host):
    """The Windows path of a host path in the machine's drive folders."""
    relative = os.path.relpath(host, machine).split(os.sep)
    return relative[0][len("drive_"):].upper() + ":\\" + "\\".join(relative[1:])


def snapshot(machine, install, profile):
    """The package's paths ([path, is_dir], Windows paths) and the registry's bytes."""
    paths = []
    for top in (host_path(machine, install), host_path(machine, profile + "\\Desktop")):
        if not os.path.isdir(top):
            continue
        if top == host_path(machine, install):
            paths.append([windows_path(machine, top), True])
        for folder, dirs, files in os.walk(top):
            for name in dirs + files:
                path = os.path.join(folder, name)
                paths.append([windows_path(machine, path), os.path.isdir(path)])
    registry = os.path.join(machine, "registry.reg")
    raw = open(registry, "rb").read() if os.path.exists(registry) else b""
    return {"paths": sorted(paths), "registry": raw.decode("latin-1")}


def runs(names):
    """Names of one folder, sorted, with runs of numbered names (pic01.rgb,
    pic02.rgb, ...) written as "pic01.rgb to pic26.rgb (26 files)"."""
    shown, run = [], []

    def close():
        if len(run) > 2:
            shown.append("%s to %s (%d files)" % (run[0][3], run[-1][3], len(run)))
        else:
            shown.extend(item[3] for item in run)
        run.clear()

    for name in sorted(names, key=str.lower):
        match = re.match(r"(.*?)(\d+)(\.[^.]*)?$", name)
        item = (match.group(1), int(match.group(2)), match.group(3), name) if match else None
        if item and run and item[0] == run[-1][0] and item[2] == run[-1][2] and item[1] == run[-1][1] + 1:
            run.append(item)
            continue
        close()
        if item:
            run.append(item)
        else:
            shown.append(name)
    close()
    return shown


def grouped(paths):
    """Lines for files grouped by their folder: "FOLDER\\a, b, c"."""
    folders = {}
    for path in paths:
        folder, _, name = path.rpartition("\\")
        folders.setdefault(folder, []).append(name)
    lines = []
    for folder in sorted(folders, key=str.lower):
        names = runs(folders[folder])
        line = folder + "\\" + names[0]
        for name in names[1:]:
            if len(line) + len(name) + 2 > 76 or " to " in name or " to " in line:
                lines.append(line)
                line = folder + "\\" + name
            else:
                line += ", " + name
        lines.append(line)
    return lines


def why_stayed(machine, path, is_dir, package_names):
    if is_dir:
        held = sorted(os.listdir(host_path(machine, path)), key=str.lower)
        return "a folder that is not empty: holds " + ", ".join(held)
    if path.rpartition("\\")[2].lower() not in package_names:
        return "not one of the package's files"
    return "could not be removed"


def registry_keys(text):
    """Key names (lower case, below the Uninstall key) and their value counts."""
    keys = {}
    for name in registry_names(text.encode("latin-1")):
        kind, _, rest = name.partition(" ")
        key = rest.partition("|")[0]
        if key.startswith(UNINSTALL + "\\"):
            short = key[len(UNINSTALL) + 1:]
            keys.setdefault(short, 0)
            if kind == "value":
                keys[short] += 1
    return keys


def report(machine, install, profile, before):
    package_names = {path.split("\\")[-1].lower() for path in PACKAGE_FILES} | {"marlith.lnk"}
    removed, stayed = [], []
    for path, is_dir in before["paths"]:
        present = os.path.lexists(host_path(machine, path))
        (stayed if present else removed).append((path, is_dir))
    registry = os.path.join(machine, "registry.reg")
    after = open(registry, "rb").read().decode("latin-1") if os.path.exists(registry) else ""
    keys_before, keys_after = registry_keys(before["registry"]), registry_keys(after)
    gone_keys = sorted(key for key in keys_before if key not in keys_after)
    kept_keys = sorted(key for key in keys_before if key in keys_after)
    print("What the run did (Windows paths; the registry's Uninstall key is")
    print("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall):")
    print("  removed %d files and folders, and %d key%s of the registry" % (
        len(removed), len(gone_keys), "" if len(gone_keys) == 1 else "s"))
    print("  stayed  %d files and folders (not the package's, or holding such), %d key%s" % (
        len(stayed), len(kept_keys), "" if len(kept_keys) == 1 else "s"))
    print()
    print("Removed:")
    for line in grouped([path for path, is_dir in removed if not is_dir]):
        print("  " + line)
    for path, _ in (item for item in removed if item[1]):
        print("  %s\\ (the folder)" % path)
    for key in gone_keys:
        print("  Uninstall\\%s (the key and its %d values)" % (key, keys_before[key]))
    print("Stayed:")
    for path, is_dir in stayed:
        print("  %s%s" % (path, "\\" if is_dir else ""))
        print("      %s" % why_stayed(machine, path, is_dir, package_names))
    for key in kept_keys:
        print("  Uninstall\\%s: another program's entry" % key)
    print(textwrap.fill(
        "On Windows, run from %s as its entry says, marlun.exe and that folder stay too: a running "
        "program's own file can't be deleted (docs/deploying.md: run a copy from elsewhere to remove "
        "them as well)." % install, width=79))

def main(arguments):
    if len(arguments) < 4 or arguments[0] not in ("snapshot", "report"):
        print(__doc__, file=sys.stderr)
        return 64
    command, machine, install, profile = arguments[:4]
    if command == "snapshot":
        json.dump(snapshot(machine, install, profile), sys.stdout)
        return 0
    report(machine, install, profile, json.load(open(arguments[4])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
