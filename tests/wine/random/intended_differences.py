"""The differences between Wine and the hosted program that the random runs
accept, each for a reason given in the table of tests/wine/README.md. The
runner knows these and no others; the table and this list must name the same.
"""

import re



def _device_namespace(case, machine, part, side, line):
    """Wine, as Windows, opens a \\\\?\\ or \\\\.\\ path; the stand-in refuses it,
    so files that Wine removed stay on the hosted machine."""
    tail = machine["tail"].lstrip(" \t")
    return part == "files" and side == "hosted" and tail.startswith(("\\\\?\\", "\\\\.\\"))


def _names_ending_in_periods(case, machine, part, side, line):
    """Wine drops one of the periods a directory name ends in ("a.." is
    "a.") and refuses a name of three or more periods; Windows from Vista on,
    and the stand-in, keep both names as they are. Where a name of the tail
    ends in two or more periods, the paths below it name other files."""
    tail = re.sub(r"^[ \t]*[A-Za-z]:", "", machine["tail"])  # "C:.." is the drive and ".."
    names = re.split(r"[\\/]", tail)
    return part == "files" and any(name.endswith("..") and name != ".." for name in names)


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
    "device-namespace": _device_namespace,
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
