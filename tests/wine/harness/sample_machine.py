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

from machine import Scenario, registry_text, uninstall_command, write_files

UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
PROFILE = "C:\\Documents and Settings\\demo"


def sample(install):
    machine = Scenario("sample")
    machine.package_files(install)
    machine.file(install + "\\data\\my notes.txt")
    machine.file(PROFILE + "\\Desktop\\marlith.lnk")
    machine.dir("C:\\WINDOWS\\SYSTEM32")
    machine.key(UNINSTALL)
    machine.value(UNINSTALL + "\\marlith", "UninstallString", uninstall_command(install))
    machine.value(UNINSTALL + "\\marlith", "QuietUninstallString", uninstall_command(install))
    machine.value(UNINSTALL + "\\marlith", "DisplayName", "MARLITH")
    machine.value(UNINSTALL + "\\other", "DisplayName", "Another program")
    return machine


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
    machine = sample(install)
    os.makedirs(folder, exist_ok=True)
    write_files(folder, machine.items)
    with open(os.path.join(folder, "registry.reg"), "w", newline="") as out:
        out.write(registry_text(machine.items))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
