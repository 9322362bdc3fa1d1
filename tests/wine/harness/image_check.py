"""The image itself: a 32-bit GUI PE with the header flags and checksum it
needs, importing known DLLs only, alone in its folder."""

import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
PE_CHECKSUM = os.path.normpath(os.path.join(HERE, "..", "..", "..", "scripts", "pe-checksum"))
KNOWN_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll"}


def _line(passed, what, detail):
    return "ok   exe: %s" % what if passed else "FAIL exe: %s (%s)" % (what, detail)


def check_exe_image(exe):
    headers = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], stdout=subprocess.PIPE,
                             check=True).stdout.decode("utf-8", "replace")

    def field(name):
        match = re.search(r"^%s\s+(\S+)" % name, headers, re.M)
        return match.group(1) if match else ""

    lines = [_line(field("Magic") == "010b", "a 32-bit PE (PE32)", "magic " + field("Magic")),
             _line(field("Subsystem") == "00000002", "GUI subsystem, no console window",
                   "Subsystem " + field("Subsystem"))]
    characteristics = field("DllCharacteristics")
    flags = int(characteristics or "0", 16)
    what = "Terminal Server aware, ASLR and NX (DllCharacteristics %s)" % characteristics
    lines.append(("ok   exe: %s" if flags & 0x8140 == 0x8140 else "FAIL exe: %s") % what)
    version = (field("MajorSubsystemVersion"), field("MinorSubsystemVersion"))
    lines.append("ok   exe: subsystem version 4.0, which Windows XP loads" if version == ("4", "0")
                 else "FAIL exe: subsystem version 4.0 (%s.%s)" % version)
    checksum = subprocess.run([PE_CHECKSUM, exe], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    lines.append(_line(checksum.returncode == 0, "PE checksum correct",
                       checksum.stdout.decode("utf-8", "replace").strip()))
    # Known DLLs only: the loader takes them from the system directory, never
    # from the program's folder.
    dlls = sorted(set(name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)))
    others = [name for name in dlls if name not in KNOWN_DLLS]
    lines.append("ok   exe: imports known DLLs only (%s )" % " ".join(dlls) if not others
                 else "FAIL exe: imports known DLLs only (also: %s)" % " ".join(others))
    beside = [name for name in sorted(os.listdir(os.path.dirname(exe))) if name.lower().endswith(".dll")]
    lines.append(_line(not beside, "no DLL beside it", " ".join(beside)))
    return lines
