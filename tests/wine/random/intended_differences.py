"""The differences between Wine and the hosted program that the random runs
accept, each for a reason given in the table of tests/wine/README.md. The
runner knows these and no others; the table and this list must name the same.
"""

import re

from machine import PACKAGE_DIRS, PACKAGE_FILES

DEVICE_PREFIXES = ("\\\\?\\", "\\\\.\\")  # the long path form and the device namespace


def _tail_names(machine):
    """The names below C:\\ that the tail leads through, resolved loosely (both
    separators, "." and "..", the current directory for relative forms), or
    None for a tail that starts nowhere on drive C."""
    tail = machine["tail"].lstrip(" \t")
    prefixed = tail.startswith(DEVICE_PREFIXES)
    if prefixed:
        tail = tail[4:]
    elif tail[:2] in ("\\\\", "//", "\\/", "/\\"):
        return None  # a server's share
    cwd = machine["cwd"].split("\\") if machine["cwd"] else []
    if re.match(r"[A-Za-z]:", tail):
        if tail[0].upper() != "C":
            return None
        tail = tail[2:]
        names = [] if tail[:1] in ("\\", "/") else list(cwd)
    elif prefixed:
        return None  # a device's name
    else:
        names = [] if tail[:1] in ("\\", "/") else list(cwd)
    for name in re.split(r"[\\/]", tail):
        if name in ("", "."):
            continue
        if name == "..":
            names = names[:-1]
        else:
            names.append(name)
    return names


def _trimmed(name):
    return name.rstrip(". ").lower()


# What the rows below the install directory name: the directory itself and
# the package's items in it.
ROW_TARGETS = set([""] + [path.lower() for path in PACKAGE_DIRS + PACKAGE_FILES])


def _row_target(line, folder, exact=None):
    """Whether a file line's path is what a row names below folder (a list of
    names): the names matched without their trailing periods and blanks, but
    the one at depth exact, when given, as it is (without regard to case)."""
    names = line[2:].replace(" read-only", "").split("\\")
    if len(names) < len(folder):
        return False
    for depth, name in enumerate(folder):
        same = names[depth].lower() == name.lower() if depth == exact else _trimmed(names[depth]) == _trimmed(name)
        if not same:
            return False
    return "\\".join(names[len(folder):]).lower() in ROW_TARGETS


def _blank_on_the_way(case, machine, part, side, line):
    """Windows keeps a name on the way that ends in a blank (after a single
    trailing period goes), and a handle's real path names it so; Wine drops
    the blanks and periods a handle's own last name ends in, so the walk
    refuses the rows below such a directory there: what the rows name in the
    folder the tail names stays under Wine."""
    if part != "files" or side != "wine":
        return False
    tail = re.sub(r"^[ \t]*[A-Za-z]:", "", machine["tail"])

    def kept(name):
        return name[:-1] if name.endswith(".") and not name.endswith("..") else name

    names = [kept(name) for name in re.split(r"[\\/]", tail) if name not in ("", ".", "..")]
    below_blank = any(name.endswith(" ") for name in line[2:].split("\\")[:-1])
    folder = _tail_names(machine)
    return (below_blank and any(name.endswith(" ") for name in names) and folder is not None
            and _row_target(line, folder))


def _long_path_form_as_written(case, machine, part, side, line):
    """Windows takes a \\\\?\\ path as it is written, and so does the stand-in:
    a forward slash, an empty name, "." and ".." are invalid names there, and
    trailing periods and blanks stay. Wine normalises such a path as any other,
    so what the rows name in the folder Wine makes of the tail, which Wine
    removed, stays on the hosted machine."""
    tail = machine["tail"].lstrip(" \t")
    if part != "files" or side != "hosted" or not tail.startswith("\\\\?\\"):
        return False
    names = tail[4:].split("\\")
    odd = "/" in tail or any(name in ("", ".", "..") or name.endswith((".", " "))
                             for name in names[:-1] + ([names[-1]] if names[-1] else []))
    folder = _tail_names(machine)
    return odd and folder is not None and _row_target(line, folder)


def _names_ending_in_periods(case, machine, part, side, line):
    """Wine drops one of the periods a directory name ends in ("a.." is
    "a.") and refuses a name of three or more periods; Windows from Vista on,
    and the stand-in, keep both names as they are. Where a name of the tail
    ends in two or more periods, what the rows name in the folder the tail
    names, read either way, differs."""
    names = _tail_names(machine) if part == "files" else None
    for depth, name in enumerate(names or []):
        if name.endswith(".."):
            return any(_row_target(line, names[:depth] + [reading] + names[depth + 1:], depth)
                       for reading in (name, name[:-1]))
    return False


def _own_link(case, machine, part, side, line):
    """A row whose own target is a user's link: Windows and the stand-in remove
    the link; Wine shows the program the link's target, so the row leaves the
    link, and with it the directories that hold it."""
    if part != "files" or side != "wine" or not line.startswith(("l ", "d ")):
        return False
    path = line[2:].lower()
    links = [e[0].lower() for e in machine["entries"] if e[1] == "link"]
    return any(link == path or link.startswith(path + "\\") for link in links)


def _read_only_directories(case, machine, part, side, line):
    """Wine 8 keeps no read-only attribute on a directory (GetFileAttributesW
    does not show the one SetFileAttributesW set) and removes such a directory
    once it is empty; Windows refuses, and so does the stand-in. The lines it
    gives: a read-only directory of the case listed plain under Wine and
    read-only hosted, and hosted, the directories holding one that Wine
    removed after it."""
    if part != "files" or not line.startswith("d "):
        return False
    folders = [path.lower() for path, kind, read_only in machine["entries"] if kind == "dir" and read_only]
    path = line[2:].lower()
    if side == "wine":
        return path in folders
    if path.endswith(" read-only"):
        return path[:-len(" read-only")] in folders
    return any(folder.startswith(path + "\\") for folder in folders)


# name -> test(case, machine, part, side, line): True when the line, found on
# one side only, is this intended difference.
INTENDED = {
    "blank-on-the-way": _blank_on_the_way,
    "long-path-form-as-written": _long_path_form_as_written,
    "names-ending-in-periods": _names_ending_in_periods,
    "own-link": _own_link,
    "read-only-directories": _read_only_directories,
}


def explained(case, machine, part, side, line):
    return any(test(case, machine, part, side, line) for test in INTENDED.values())


def check_readme_table(readme):
    """A problem when the README's table and this list name different differences."""
    text = open(readme).read()
    match = re.search(r"<!-- intended differences -->(.*?)<!-- end -->", text, re.S)
    if not match:
        return "no table of intended differences in %s" % readme
    rows = re.findall(r"^\| `([a-z-]+)` \|", match.group(1), re.M)
    if sorted(rows) != sorted(INTENDED):
        return "the README names %s, the runner knows %s" % (sorted(rows), sorted(INTENDED))
    return None
