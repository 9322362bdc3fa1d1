"""Seeded cases for the random runs: a machine (files, registry, profile) and
how the program is started on it (tail, current directory, own location).

A case is a plain dict of fields whose defaults make the standard install run
from outside; every other value is a deviation from it. The same seed and
index always give the same case, and shrinking moves fields back to their
defaults one at a time.
"""

import copy
import random

from machine import PACKAGE_DIRS, PACKAGE_FILES  # noqa: F401 (case_machine takes them from here)
DEFAULT_INSTALL = ["Apps", "Marlith"]
NAME_POOL = ["Apps", "Marlith", "Program Files", "M", "x.y", "Tools", "a b"]
FILE_STATES = ["absent", "lower", "upper", "read-only", "dir"]
DIR_STATES = ["absent", "lower", "upper", "read-only", "file"]
ODD_NAMES = ["NUL", "con.txt", "COM1", "a*b", "x:y", "a<b", "a|b", "lpt9 .x"]
SEPARATORS = ["/", "\\\\", "/\\", "\\/", "//"]
SUFFIXES = [".", " ", "..", " .", ". ", "  ", "...", " . "]
PROFILES = ["unset", "empty", "other", "long", "case", "trailing-separator", "relative", "forward"]
SHORTCUT_PLACES = ["user", "profile", "windows", "root"]
SHORTCUT_NAMES = ["marlith.lnk", "MARLITH.LNK", "Marlith.Lnk"]
EXTRA_NAMES = ["notes.txt", "settings.cfg", "sub", "README.HTM.bak", "pic27.rgb", "LICENSE "]
VALUE_NAMES = ["Publisher", "InstallLocation", "UninstallString2", "", "displayName2"]
# Keys like the package's entry elsewhere in the registry: no row may touch them.
ELSEWHERE_KEYS = ["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith",
                  "HKLM\\SOFTWARE\\marlith", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\marlith",
                  "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall2\\marlith"]

DEFAULT_CASE = {
    "install": DEFAULT_INSTALL,  # names of the install directory below C:\
    "install_exists": True,  # False: no install directory on disk at all
    "package": "full",  # "full": every package item; "none": only those in items
    "items": {},  # package item -> state other than present
    "extras": [],  # [path below the install directory, "file"|"dir", read-only]
    "decoys": [],  # [path below C:\, "file"|"dir"]: items outside the install directory
    "form": "absolute",  # how the tail names the directory: absolute, root, drive-relative, relative
    "spelling": [],  # changes to the tail's text, applied in order
    "cwd": "root",  # root, install, parent, data, doc, work
    "exe": "elsewhere",  # elsewhere, inside, inside-case, inside-data
    "held": None,  # a file below the install directory held open without sharing
    "profile": "default",  # USERPROFILE: default or one of PROFILES
    "shortcuts": [["user", "marlith.lnk", False]],  # [place, name, read-only]
    "uninstall": "Uninstall",  # the Uninstall key's name on the machine, None: missing
    "package_key": "marlith",  # the package key's name, None: missing
    "values": [["UninstallString", "sz", None], ["DisplayName", "sz", "MARLITH"]],
    "subkeys": [],  # [name, [[value name, type, data]]] below the package key
    "siblings": [],  # [name, [[value name, type, data]]] beside the package key
    "links": [],  # [where below the install directory ("..": its parent), "dir"|"file"]:
    # an ordinary user's link there to a folder (or file) below C:\Linked
    "elsewhere": [],  # [key, [[value name, type, data]]] outside the Uninstall key
    "short_tail": False,  # the tail written with the short (8.3) names Windows gives
}


def default_case():
    return copy.deepcopy(DEFAULT_CASE)


def _long_install(rng):
    """Names below C:\\ making a directory of about 200 to 300 characters."""
    target = rng.randint(200, 300)
    names = ["Apps"]
    length = len("C:\\Apps")
    while target - length > 1:
        size = min(rng.randint(40, 120), target - length - 1)
        names.append(rng.choice("defgh") * size)
        length += size + 1
    return names


def _install(rng):
    roll = rng.random()
    if roll < 0.55:
        return list(DEFAULT_INSTALL)
    if roll < 0.75:
        return _long_install(rng)
    return rng.sample(NAME_POOL, rng.randint(1, 3))


def _items(rng):
    items = {}
    for _ in range(rng.choice([0, 0, 1, 2, 3, 6])):
        if rng.random() < 0.2:
            items[rng.choice(PACKAGE_DIRS)] = rng.choice(DIR_STATES)
        else:
            items[rng.choice(PACKAGE_FILES)] = rng.choice(FILE_STATES)
    return items


def _extras(rng):
    extras = []
    for _ in range(rng.choice([0, 0, 0, 1, 2, 3])):
        place = rng.choice(["", "doc\\", "data\\", "data\\sub\\", "other\\"])
        kind = rng.choice(["file", "file", "dir"])
        extras.append([place + rng.choice(EXTRA_NAMES), kind, rng.random() < 0.3])
    return extras


def _decoys(rng, install):
    decoys = []
    for _ in range(rng.choice([0, 0, 0, 1, 2])):
        roll = rng.random()
        if roll < 0.4:
            decoys.append([rng.choice(PACKAGE_FILES), "file"])
        elif roll < 0.7:
            # A sibling of the install directory whose name ends in blanks or dots.
            name = install[-1] + rng.choice([" ", ".", "  ", " .", ".."])
            decoys.append(["\\".join(install[:-1] + [name]) + "\\doc\\LICENSE", "file"])
        else:
            decoys.append(["Other\\" + rng.choice(PACKAGE_FILES), "file"])
    return decoys


def _spelled_sibling(seed, index, case):
    """Now and then a file below a sibling named as the tail spells the install
    directory's last name, trailing periods and blanks included, so that the
    paths through such a name reach something. Drawn apart from the rest, so
    that the other fields of a case stay as they were."""
    install = case["install"]
    suffixes = [change[2] for change in case["spelling"]
                if change[0] == "suffix" and change[1] % len(install) == len(install) - 1]
    if case["form"] not in ("absolute", "root") or not suffixes:
        return None
    if random.Random("%s/%s/sibling" % (seed, index)).random() < 0.3:
        return None
    name = install[-1] + "".join(suffixes)
    return ["\\".join(install[:-1] + [name]) + "\\doc\\LICENSE", "file"]


def _links(rng):
    """Users' links on the way to the rows' targets, or as targets themselves."""
    if rng.random() > 0.15:
        return []
    return [rng.choice([["data", "dir"], ["doc", "dir"], ["", "dir"], ["..", "dir"],
                        ["marlith.exe", "file"], ["data\\pic07.rgb", "file"], ["doc\\LICENSE", "file"]])]


def _spelling(rng):
    changes = []
    for _ in range(rng.choice([0, 0, 1, 1, 2, 3, 4])):
        kind = rng.choice(
            ["separator", "trailing", "suffix", "suffix", "case", "insert", "quote", "drive", "lead", "end",
             "odd", "prefix"]
        )
        at = rng.randint(0, 6)
        if kind == "separator":
            changes.append(["separator", at, rng.choice(SEPARATORS)])
        elif kind == "trailing":
            changes.append(["trailing", rng.choice(["\\", "/", "\\\\"])])
        elif kind == "suffix":
            changes.append(["suffix", at, rng.choice(SUFFIXES)])
        elif kind == "case":
            changes.append(["case", at, rng.choice(["upper", "lower", "swap"])])
        elif kind == "insert":
            changes.append(["insert", at, rng.choice([".", "..", "Other\\..", "..\\..", ". "])])
        elif kind == "quote":
            changes.append(["quote", rng.choice(["all", "open", "name"]), at])
        elif kind == "drive":
            changes.append(["drive", rng.choice(["lower", "lower", "D"])])
        elif kind == "odd":
            changes.append(["insert", at, rng.choice(ODD_NAMES)])
        elif kind == "prefix":
            changes.append(["prefix", rng.choice(["\\\\?\\", "\\\\.\\", "\\\\server\\share\\"])])
        elif kind == "lead":
            changes.append(["lead", rng.choice([" ", "  ", "\t"])])
        else:
            changes.append(["end", rng.choice([" ", ".", "\\ ", "  ", "\\."])])
    return changes


def _values(rng):
    values = []
    for name, data in [("UninstallString", None), ("DisplayName", "MARLITH")]:
        roll = rng.random()
        if roll < 0.15:
            continue
        if roll < 0.3:
            name = rng.choice([name.upper(), name.lower()])
        values.append([name, "sz", data])
    for _ in range(rng.choice([0, 0, 1, 2])):
        kind = rng.choice(["sz", "dword"])
        values.append([rng.choice(VALUE_NAMES), kind, "x" if kind == "sz" else "%08x" % rng.randint(0, 99)])
    return _unique(values)


def _unique(entries):
    """The entries whose names (first fields) differ in more than case; the first of each."""
    seen = set()
    kept = []
    for entry in entries:
        if entry[0].lower() not in seen:
            seen.add(entry[0].lower())
            kept.append(entry)
    return kept


def _keys(rng, names):
    keys = []
    for _ in range(rng.choice([0, 0, 0, 1, 2])):
        values = [[rng.choice(VALUE_NAMES), "sz", "v"]] if rng.random() < 0.6 else []
        keys.append([rng.choice(names), values])
    return _unique(keys)


def _registry(rng, case):
    roll = rng.random()
    if roll < 0.05:
        case["uninstall"] = None
    elif roll < 0.12:
        case["uninstall"] = rng.choice(["UNINSTALL", "uninstall"])
    roll = rng.random()
    if roll < 0.1:
        case["package_key"] = None
    elif roll < 0.25:
        case["package_key"] = rng.choice(["MARLITH", "Marlith", "marlith "])
    case["values"] = _values(rng)
    case["subkeys"] = _keys(rng, ["Settings", "marlith", "SETTINGS"])
    case["siblings"] = _keys(rng, ["Other", "marlith2", "marlit"])


def _shortcuts(rng):
    shortcuts = []
    for place in SHORTCUT_PLACES:
        if rng.random() < (0.8 if place == "user" else 0.25):
            name = rng.choice(SHORTCUT_NAMES) if rng.random() < 0.3 else "marlith.lnk"
            shortcuts.append([place, name, rng.random() < 0.1])
    return shortcuts


def generate(seed, index):
    """The case of number index in the run of the given seed."""
    rng = random.Random("%s/%s" % (seed, index))
    case = default_case()
    case["install"] = _install(rng)
    case["install_exists"] = rng.random() > 0.05
    case["package"] = "none" if rng.random() < 0.25 else "full"
    case["items"] = _items(rng)
    case["extras"] = _extras(rng)
    case["decoys"] = _decoys(rng, case["install"])
    case["form"] = rng.choice(["absolute"] * 5 + ["root", "drive-relative", "relative"])
    case["spelling"] = _spelling(rng)
    case["cwd"] = rng.choice(["root"] * 4 + ["install", "parent", "data", "doc", "work"])
    case["exe"] = rng.choice(["elsewhere"] * 4 + ["inside", "inside-case", "inside-data"])
    if len("C:\\" + "\\".join(case["install"])) > 230:
        # Wine starts no program from, and in, a folder that long.
        case["exe"] = "elsewhere"
        case["cwd"] = rng.choice(["root", "work"])
    case["profile"] = "default" if rng.random() < 0.6 else rng.choice(PROFILES)
    case["shortcuts"] = _shortcuts(rng)
    _registry(rng, case)
    sibling = _spelled_sibling(seed, index, case)
    if sibling is not None and sibling not in case["decoys"]:
        case["decoys"].append(sibling)
    case["links"] = _links(rng)
    if case["links"]:
        # Nothing of the program's own is placed behind a link.
        case["exe"] = "elsewhere"
        case["cwd"] = rng.choice(["root", "work"])
    held = [name for name in PACKAGE_FILES if name not in case["items"] and name != "marlun.exe"]
    if case["package"] == "full" and rng.random() < 0.1:
        case["held"] = rng.choice(held)
    # Drawn last, so that the fields above are drawn as they always were.
    if rng.random() < 0.3:
        values = [["UninstallString", "sz", "x"], ["DisplayName", "sz", "MARLITH"]]
        case["elsewhere"] = [[key, values] for key in rng.sample(ELSEWHERE_KEYS, rng.randint(1, 2))]
    # A plainly written absolute tail, now and then in its short names
    # (PROGRA~1 and the like), as a 16-bit or old installer records it, each
    # side's own; only where every row's path fits MAX_PATH written long too.
    plain = (case["form"] == "absolute" and not case["spelling"] and case["install_exists"]
             and len("C:\\" + "\\".join(case["install"])) <= 240)
    case["short_tail"] = plain and rng.random() < 0.5
    return case


LIST_FIELDS = ["spelling", "items", "extras", "decoys", "shortcuts", "values", "subkeys", "siblings",
               "elsewhere", "links"]


def _reset(field):
    def change(case):
        if case[field] == DEFAULT_CASE[field]:
            return None
        smaller = copy.deepcopy(case)
        smaller[field] = copy.deepcopy(DEFAULT_CASE[field])
        return smaller
    return change


def _without(field, entry):
    # Only from a field already off its default, so that a reset and a
    # removal never undo each other.
    def change(case):
        if entry not in case[field] or case[field] == DEFAULT_CASE[field]:
            return None
        smaller = copy.deepcopy(case)
        if isinstance(case[field], dict):
            del smaller[field][entry]
        else:
            smaller[field].remove(entry)
        return smaller
    return change


def _no_package(case):
    if case["package"] != "full":
        return None
    smaller = copy.deepcopy(case)
    smaller["package"] = "none"
    return smaller


def _shorter_install(case):
    if len(case["install"]) < 2 or case["install"] == DEFAULT_INSTALL:
        return None
    smaller = copy.deepcopy(case)
    smaller["install"] = case["install"][:-1]
    return smaller


def simpler_changes(case):
    """Changes that bring a case one step nearer the default, each a function
    of a case giving the smaller case (None when it no longer applies): the
    package left out, whole fields back to their defaults, then single entries
    of the lists left out. Fewer package items are simpler, so "package" goes
    only toward "none"."""
    changes = [_no_package]
    changes += [_reset(field) for field in DEFAULT_CASE
                if field != "package" and case[field] != DEFAULT_CASE[field]]
    for field in LIST_FIELDS:
        if len(case[field]) > 1:
            changes += [_without(field, entry) for entry in case[field]]
    changes.append(_shorter_install)
    return changes


def shrink(case, differs, attempts_left):
    """A case nearer the default for which differs(case, attempt) still holds,
    and how many attempts it took: rounds of the simpler changes, each kept
    when the difference stays, until a round changes nothing or attempts_left
    are spent."""
    attempts = 0
    progress = True
    while progress and attempts < attempts_left:
        progress = False
        for change in simpler_changes(case):
            smaller = change(case)
            if smaller is None or attempts >= attempts_left:
                continue
            attempts += 1
            if differs(smaller, attempts):
                case = smaller
                progress = True
    return case, attempts


def describe(case):
    """The case in words: every field that differs from the standard install."""
    words = []
    for field, default in DEFAULT_CASE.items():
        value = case[field]
        if value == default:
            continue
        if field == "install":
            text = "C:\\" + "\\".join(value)
            words.append("install directory %s (%d characters)" % (text, len(text)))
        elif field == "items":
            words.append("package items: " + ", ".join("%s %s" % (k, v) for k, v in sorted(value.items())))
        elif field == "spelling":
            words.append("tail spelling: " + "; ".join(" ".join(repr(p) for p in change) for change in value))
        else:
            words.append("%s: %r" % (field, value))
    return words or ["the standard install"]
