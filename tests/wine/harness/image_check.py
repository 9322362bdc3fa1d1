"""The image itself: a 32-bit GUI PE with the header flags and checksum it
needs, importing known DLLs only, and of the system DLLs only functions that
the oldest Windows it starts on has, alone in its folder."""

import os
import re
import subprocess

from tap import check_line

HERE = os.path.dirname(os.path.abspath(__file__))
PE_CHECKSUM = os.path.normpath(os.path.join(HERE, "..", "..", "..", "scripts", "pe-checksum"))
KNOWN_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll"}
# The system DLLs whose every import must be on the list of oldest_windows_imports.txt.
LISTED_DLLS = ("kernel32.dll", "user32.dll", "advapi32.dll")
OLDEST_WINDOWS_IMPORTS = os.path.join(HERE, "oldest_windows_imports.txt")


def _line(passed, what, detail=""):
    return check_line(passed, "exe: " + what, detail)


def imports_of(headers):
    """Each imported function as (dll in lower case, name), from objdump -p's
    import tables; an import by ordinal is named "ordinal N"."""
    found = []
    dll = None
    for line in headers.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            continue
        if dll is None:
            continue
        entry = re.match(r"\t[0-9a-f]+\t\s*(\d+)\s+(\S+)\s*$", line)
        by_ordinal = re.match(r"\t[0-9a-f]+\t\s*(\d+)\s*$", line)
        if entry:
            found.append((dll, entry.group(2)))
        elif by_ordinal:
            found.append((dll, "ordinal " + by_ordinal.group(1)))
        elif not line.strip() or not line.startswith("\t"):
            dll = None
    return found


def oldest_windows_imports(path=OLDEST_WINDOWS_IMPORTS):
    """The list of the imports allowed: {(dll, function): source}, and the
    rows that are not "dll function source"."""
    allowed, bad = {}, []
    with open(path) as rows:
        for number, row in enumerate(rows, 1):
            fields = row.split()
            if not fields or fields[0].startswith("#"):
                continue
            if len(fields) != 3 or fields[0] not in LISTED_DLLS or not fields[2].startswith("https://"):
                bad.append("%d: %s" % (number, row.strip()))
                continue
            allowed[(fields[0], fields[1])] = fields[2]
    return allowed, bad


def check_imports_on_oldest_windows(headers, what="imports of kernel32, user32 and advapi32 all on Windows XP"):
    """One line: every import of the listed system DLLs is on the list."""
    allowed, bad = oldest_windows_imports()
    if bad:
        return _line(False, what, "rows of %s that are not \"dll function source\": %s" % (
            os.path.basename(OLDEST_WINDOWS_IMPORTS), "; ".join(bad)))
    listed = [item for item in imports_of(headers) if item[0] in LISTED_DLLS]
    newer = ["%s!%s" % item for item in listed if item not in allowed]
    if newer:
        return _line(False, what, "not on the list: " + " ".join(newer))
    if not listed:
        return _line(False, what, "no import of them found")
    return _line(True, "%s (%d imports, each on the list with its source)" % (what, len(listed)))


def objdump_headers(exe):
    return subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], stdout=subprocess.PIPE,
                          check=True).stdout.decode("utf-8", "replace")


def check_planted_newer_import(planted):
    """The check itself: an image that calls a Vista function directly fails it."""
    line = check_imports_on_oldest_windows(objdump_headers(planted))
    what = "a direct call of a function newer than Windows XP is refused (%s)" % os.path.basename(planted)
    return _line(line.endswith("(not on the list: kernel32.dll!GetFinalPathNameByHandleA)"), what, line)


def check_exe_image(exe):
    headers = objdump_headers(exe)

    def field(name):
        match = re.search(r"^%s\s+(\S+)" % name, headers, re.M)
        return match.group(1) if match else ""

    lines = [_line(field("Magic") == "010b", "a 32-bit PE (PE32)", "magic " + field("Magic")),
             _line(field("Subsystem") == "00000002", "GUI subsystem, no console window",
                   "Subsystem " + field("Subsystem"))]
    characteristics = field("DllCharacteristics")
    flags = int(characteristics or "0", 16)
    what = "Terminal Server aware, ASLR and NX (DllCharacteristics %s)" % characteristics
    lines.append(_line(flags & 0x8140 == 0x8140, what))
    version = (field("MajorSubsystemVersion"), field("MinorSubsystemVersion"))
    lines.append(_line(True, "subsystem version 4.0, which Windows XP loads") if version == ("4", "0")
                 else _line(False, "subsystem version 4.0", "%s.%s" % version))
    checksum = subprocess.run([PE_CHECKSUM, exe], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    lines.append(_line(checksum.returncode == 0, "PE checksum correct",
                       checksum.stdout.decode("utf-8", "replace").strip()))
    # Known DLLs only: the loader takes them from the system directory, never
    # from the program's folder.
    dlls = sorted(set(name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)))
    others = [name for name in dlls if name not in KNOWN_DLLS]
    lines.append(_line(True, "imports known DLLs only (%s )" % " ".join(dlls)) if not others
                 else _line(False, "imports known DLLs only", "also: " + " ".join(others)))
    lines.append(check_imports_on_oldest_windows(headers))
    beside = [name for name in sorted(os.listdir(os.path.dirname(exe))) if name.lower().endswith(".dll")]
    lines.append(_line(not beside, "no DLL beside it", " ".join(beside)))
    return lines
