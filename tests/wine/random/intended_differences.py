"""The differences between Wine and the hosted program that the random runs
accept, each for a reason given in the table of tests/wine/README.md. The
runner knows these and no others; the table and this list must name the same.
"""

import re



def _device_namespace(case, machine, part, side, line):
    """Wine, as Windows, opens a \\\\.\\ path; the stand-in refuses it, so files
    that Wine removed stay on the hosted machine. (A \\\\?\\ path the stand-in
    takes as written, as Windows does.)"""
    tail = machine["tail"].lstrip(" \t")
    return part == "files" and side == "hosted" and tail.startswith("\\\\.\\")


def _blank_on_the_way(case, machine, part, side, line):
    """Windows keeps a name on the way that ends in a blank (after a single
    trailing period goes), and a handle's real path names it so; Wine drops
    the blanks and periods a handle's own last name ends in, so the walk
    refuses the rows below such a directory there: files stay under Wine."""
    tail = re.sub(r"^[ \t]*[A-Za-z]:", "", machine["tail"])

    def kept(name):
        return name[:-1] if name.endswith(".") and not name.endswith("..") else name

    names = [kept(name) for name in re.split(r"[\\/]", tail) if name not in ("", ".", "..")]
    below_blank = any(name.endswith(" ") for name in line[2:].split("\\")[:-1])
    return (part == "files" and side == "wine" and below_blank and
            any(name.endswith(" ") for name in names))


def _long_path_form_as_written(case, machine, part, side, line):
    """Windows takes a \\\\?\\ path as it is written, and so does the stand-in:
    a forward slash, an empty name, "." and ".." are invalid names there, and
    trailing periods and blanks stay. Wine normalises such a path as any other,
    so the files it names under Wine stay on the hosted machine."""
    tail = machine["tail"].lstrip(" \t")
    if not tail.startswith("\\\\?\\"):
        return False
    names = tail[4:].split("\\")
    odd = "/" in tail or any(name in ("", ".", "..") or name.endswith((".", " "))
                             for name in names[:-1] + ([names[-1]] if names[-1] else []))
    return part == "files" and side == "hosted" and odd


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


# name -> test(case, machine, part, side, line): True when the line, found on
# one side only, is this intended difference.
INTENDED = {
    "blank-on-the-way": _blank_on_the_way,
    "device-namespace": _device_namespace,
    "long-path-form-as-written": _long_path_form_as_written,
    "names-ending-in-periods": _names_ending_in_periods,
    "own-link": _own_link,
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
