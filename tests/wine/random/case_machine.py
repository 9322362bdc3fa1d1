"""A generated case made concrete: the items on drive C:, the registry, the
tail, the current directory and the environment, as paths below C:\\; and
the registry of an end state read back. The harness's machine writer makes
the case on both sides.
"""

import os

from machine import full_key_name, uninstall_command

from case_generator import PACKAGE_DIRS, PACKAGE_FILES

UNINSTALL_PARENT = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
ELSEWHERE = "Temp\\marlun.exe"
WORK = ["Work"]
OTHER_PROFILE = "Profiles\\u1"


def _join(*parts):
    return "\\".join(p for p in parts if p)


def _install_text(case):
    return "\\".join(case["install"])


def _named(path, state):
    """The package item's name on disk for a state that changes its case."""
    head, _, name = path.rpartition("\\")
    if state == "lower":
        name = name.lower()
    elif state == "upper":
        name = name.upper()
    return _join(head, name)


def _profile_dir(case, user):
    """USERPROFILE for the program, or None when it is unset."""
    profile = case["profile"]
    return {
        "default": "C:\\users\\" + user,
        "unset": None,
        "empty": "",
        "other": "C:\\" + OTHER_PROFILE,
        "long": "C:\\Profiles\\" + "p" * 240,
        "case": "c:\\USERS\\" + user.upper(),
        "trailing-separator": "C:\\users\\%s\\" % user,
        "relative": "users\\" + user,
        "forward": "C:/users/" + user,
    }[profile]


def _shortcut_dir(case, place, user):
    if place == "user":
        return "users\\%s\\Desktop" % user
    if place == "windows":
        return "windows\\Desktop"
    if place == "root":
        return "Desktop"
    if case["profile"] == "long":
        return "Profiles\\" + "p" * 240 + "\\Desktop"
    return OTHER_PROFILE + "\\Desktop"


def _package_entries(case, install, entries):
    """Package directories and files as the case's states say, below install."""
    items = case["items"]

    def state(name):
        return items.get(name, "present" if case["package"] == "full" else "absent")

    folders = {"": ""}
    for folder in PACKAGE_DIRS:
        folder_state = state(folder)
        inside = [name for name in PACKAGE_FILES if name.startswith(folder + "\\")]
        if folder not in items and any(state(name) != "absent" for name in inside):
            folder_state = "present"
        if folder_state == "absent":
            continue
        kind = "file" if folder_state == "file" else "dir"
        entries.append([_join(install, _named(folder, folder_state)), kind, folder_state == "read-only"])
        if kind == "dir":
            folders[folder] = _named(folder, folder_state)
    for name in PACKAGE_FILES:
        folder, _, leaf = name.rpartition("\\")
        file_state = state(name)
        if file_state == "absent" or folder not in folders:
            continue
        path = _join(install, folders[folder], _named(leaf, file_state))
        entries.append([path, "dir" if file_state == "dir" else "file", file_state == "read-only"])


def _placed(entries):
    """The entries with every path spelled as the first entry that created it
    (names match in any case on Windows), and no path twice."""
    spelled = {}
    placed = []
    for path, kind, read_only in entries:
        names = path.split("\\")
        for depth in range(1, len(names) + 1):
            key = "\\".join(names[:depth]).lower()
            if key in spelled:
                names[:depth] = spelled[key].split("\\")
            else:
                spelled[key] = "\\".join(names[:depth])
        text = "\\".join(names)
        if any(e[0] == text for e in placed):
            continue
        placed.append([text, kind, read_only])
    return placed


def _spelled(entries, path):
    """path as the entries spell it on disk, when one of them names it."""
    for entry in entries:
        if entry[0].lower() == path.lower():
            return entry[0]
    return path


def _linked(case, install, entries):
    """The entries with each link of the case in the place of what stood
    there, which is made below C:\\Linked instead: a folder of package
    names, or a file."""
    for where, kind in case["links"]:
        names = install.split("\\")
        place = "\\".join(names[:-1]) if where == ".." else _join(install, where)
        if not place:
            continue
        target = "Linked\\" + (place.rpartition("\\")[2] or "root")
        inside = [e for e in entries if e[0].lower() == place.lower() or
                  e[0].lower().startswith(place.lower() + "\\")]
        entries = [e for e in entries if e not in inside]
        if kind == "dir":
            entries.append([target, "dir", False])
            for path, entry_kind, read_only in inside:
                if path.lower() != place.lower():
                    entries.append([target + path[len(place):], entry_kind, read_only])
        else:
            entries.append([target, "file", False])
        entries.append([place, "link", target])
    return entries


def machine_of(case, user):
    """Everything both runs need, as Windows paths below C:\\ without the drive."""
    install = _install_text(case)
    entries = []  # [path below C:\, "file"|"dir", read-only], parents before children
    if case["install_exists"]:
        entries.append([install, "dir", False])
        _package_entries(case, install, entries)
    for path, kind, read_only in case["extras"]:
        entries.append([_join(install, path), kind, read_only])
    for path, kind in case["decoys"]:
        entries.append([path, kind, False])
    for place, name, read_only in case["shortcuts"]:
        entries.append([_join(_shortcut_dir(case, place, user), name), "file", read_only])
    exe = {"elsewhere": ELSEWHERE, "inside": _join(install, "marlun.exe"),
           "inside-case": _join(install, "MARLUN.EXE"),
           "inside-data": _join(install, "data", "marlun.exe")}[case["exe"]]
    entries = [e for e in entries if e[0].lower() != exe.lower()]
    cwd = {"root": [], "install": case["install"], "parent": case["install"][:-1],
           "data": case["install"] + ["data"], "doc": case["install"] + ["doc"],
           "work": WORK}[case["cwd"]]
    if cwd:
        entries.append(["\\".join(cwd), "dir", False])
    entries.append([exe, "exe", False])
    entries = _linked(case, install, entries)
    entries = _placed(entries)
    exe = _spelled(entries, exe)
    inside = case["exe"] != "elsewhere"
    if any(e[1] == "file" and exe.lower().startswith(e[0].lower() + "\\") for e in entries):
        exe, inside = ELSEWHERE, False  # a file took the place of the program's folder
    cwd_text = _spelled(entries, "\\".join(cwd))
    if cwd_text and not any(e[0] == cwd_text and e[1] == "dir" for e in entries):
        cwd_text = ""  # a file took the current directory's place: start at the root
    held = _spelled(entries, _join(install, case["held"])) if case["held"] else None
    if held and len("C:\\" + held) >= 260:
        held = None  # the probe can't open so long a path to hold it
    return {
        "entries": [e for e in entries if e[1] != "exe"],
        "exe": exe,
        "exe_inside": inside,
        "cwd": cwd_text,
        "tail": tail_of(case, cwd),
        "profile": _profile_dir(case, user),
        "held": held if any(e[0] == held and e[1] == "file" for e in entries) else None,
        "registry": registry_keys(case),
        "elsewhere": case["elsewhere"],
        "short_tail": case["short_tail"],
    }


def _relative_names(cwd, install):
    if install[: len(cwd)] == cwd:
        return install[len(cwd):]
    return [".."] * len(cwd) + install


def _change_case(name, how):
    return {"upper": name.upper(), "lower": name.lower(), "swap": name.swapcase()}[how]


def tail_of(case, cwd):
    """The command-line tail: the install directory in the case's form, respelled."""
    form = case["form"]
    names = list(case["install"]) if form in ("absolute", "root") else _relative_names(cwd, case["install"])
    drive = "C:" if form in ("absolute", "drive-relative") else ""
    leading = form in ("absolute", "root")
    separators = ["\\"] * len(names)  # separators[i] comes before names[i]
    trailing, lead, end, prefix = "", "", "", ""
    quote_all, quote_open = False, False
    for change in case["spelling"]:
        kind = change[0]
        if kind in ("separator", "suffix", "case", "insert") and not names:
            continue
        if kind == "separator":
            separators[change[1] % len(names)] = change[2]
        elif kind == "suffix":
            names[change[1] % len(names)] += change[2]
        elif kind == "case":
            at = change[1] % len(names)
            names[at] = _change_case(names[at], change[2])
        elif kind == "insert":
            at = change[1] % (len(names) + 1)
            inserted = change[2].split("\\")
            names[at:at] = inserted
            separators[at:at] = ["\\"] * len(inserted)
        elif kind == "quote" and change[1] == "name" and names:
            at = change[2] % len(names)
            names[at] = '"%s"' % names[at]
        elif kind == "quote":
            quote_all = quote_all or change[1] == "all"
            quote_open = quote_open or change[1] == "open"
        elif kind == "drive" and drive:
            drive = drive.lower() if change[1] == "lower" else change[1] + ":"
        elif kind == "prefix":
            prefix = change[1]
        elif kind == "trailing":
            trailing = change[1]
        elif kind == "lead":
            lead = change[1]
        elif kind == "end":
            end = change[1]
    text = prefix + drive
    for i, name in enumerate(names):
        if i > 0 or leading:
            text += separators[i]
        text += name
    if not names and leading:
        text += "\\"
    text += trailing + end
    if quote_all:
        text = '"%s"' % text
    elif quote_open:
        text = '"' + text
    return lead + text


def registry_keys(case):
    """[[names below the Uninstall key's parent], [[value, type, data]]], parents first."""
    uninstall = case["uninstall"]
    if uninstall is None:
        return []
    keys = [[[uninstall], []]]
    for name, values in case["siblings"]:
        keys.append([[uninstall, name], values])
    package = case["package_key"]
    if package is not None:
        values = []
        for name, kind, data in case["values"]:
            if data is None:
                data = uninstall_command("C:\\" + _install_text(case))
            values.append([name, kind, data])
        keys.append([[uninstall, package], values])
        for name, subvalues in case["subkeys"]:
            keys.append([[uninstall, package, name], subvalues])
    return keys


def base_listing(drive_folder):
    """The relative paths of the base prefix's drive folder."""
    paths = set()
    for top, dirs, files in os.walk(drive_folder):
        for name in dirs + files:
            paths.add(os.path.normpath(os.path.relpath(os.path.join(top, name), drive_folder)))
    return paths


def _decode(raw):
    if raw[:2] == b"\xff\xfe":
        return raw[2:].decode("utf-16-le")
    return raw.decode("utf-8", "replace")


def registry_listing(raw, elsewhere=()):
    """"key <path>" and "value <path>|<name>=<data>" lines for everything at
    and below the Uninstall key (paths start at "Uninstall") and at and below
    the keys elsewhere (full names, as the file spells them)."""
    lines = []
    key = None
    prefix = UNINSTALL_PARENT.lower() + "\\"
    roots = [full_key_name(root).lower() for root in elsewhere]
    for line in _decode(raw).replace("\r", "").split("\n"):
        if line.startswith("["):
            name = line[1:].rstrip().rstrip("]")
            folded = name.lower()
            key = name[len(prefix):] if folded.startswith(prefix) else None
            if key is not None and key.lower().startswith("uninstall") and key[9:10] in ("", "\\"):
                # The registry tool writes the exported key as it was asked
                # for, so the Uninstall key's own case is not seen.
                key = "Uninstall" + key[len("Uninstall"):]
            elif any(folded == root or folded.startswith(root + "\\") for root in roots):
                key = name
            else:
                key = None
            if key is not None:
                lines.append("key " + key)
        elif key is not None and (line.startswith('"') or line.startswith("@")):
            lines.append("value %s|%s" % (key, line))
    return sorted(lines)
