"""Makes a machine folder with marlith installed, for the demo, the terminal
and memcheck tests and the benchmark:

  python3 tests/wine/harness/sample_machine.py DIR [INSTALL_DIR]

INSTALL_DIR (a Windows path on a drive of the machine, default
C:\\Program Files\\Marlith) holds every file of the package; the registry has
its Uninstall entry beside another program's; the desktop of the profile
C:\\Documents and Settings\\demo has the shortcut; and the data directory holds
one file of the user's own, which is not the package's.
"""

import os
import re
import sys

from machine import Item, package_files, registry_text, uninstall_command, write_files

UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
PROFILE = "C:\\Documents and Settings\\demo"


def sample(install):
    """The sample machine's items."""
    return package_files(install) + [
        Item.file(install + "\\data\\my notes.txt"),
        Item.file(PROFILE + "\\Desktop\\marlith.lnk"),
        Item.dir("C:\\WINDOWS\\SYSTEM32"),
        Item.key(UNINSTALL),
        Item.value(UNINSTALL + "\\marlith", "UninstallString", uninstall_command(install)),
        Item.value(UNINSTALL + "\\marlith", "QuietUninstallString", uninstall_command(install)),
        Item.value(UNINSTALL + "\\marlith", "DisplayName", "MARLITH"),
        Item.value(UNINSTALL + "\\other", "DisplayName", "Another program"),
    ]


def main(arguments):
    if not 1 <= len(arguments) <= 2:
        print("usage: scripts/make-sample-machine DIR [INSTALL_DIR]", file=sys.stderr)
        return 64
    install = arguments[1] if len(arguments) > 1 else "C:\\Program Files\\Marlith"
    if not re.match(r"[A-Za-z]:\\", install):
        print("scripts/make-sample-machine: INSTALL_DIR must be a Windows path such as C:\\Apps\\Marlith",
              file=sys.stderr)
        return 64
    folder = arguments[0]
    items = sample(install)
    os.makedirs(folder, exist_ok=True)
    write_files(folder, items)
    with open(os.path.join(folder, "registry.reg"), "w", newline="") as out:
        out.write(registry_text(items))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
