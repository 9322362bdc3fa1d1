"""The scenarios: each makes a machine, says how the program is started and
how OK is pressed, and lists the items the run leaves. The expectations are
what Windows does as Wine shows it; where Windows is known or suspected to
differ, the scenario says so.

Every scenario's own items lie below a folder of its own,
C:\\marlun-scenarios\\<name>, with a profile of its own there; a few rows
name places outside any folder (the drive root for an empty tail, the
Windows directory's desktop), and those items are made and removed alike.
"""

from machine import Scenario, uninstall_command

UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
PACKAGE_KEY = UNINSTALL + "\\marlith"
# The Uninstall key of 32-bit programs as the 64-bit registry view names it.
WOW64_UNINSTALL = "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
SCENARIOS_ROOT = "C:\\marlun-scenarios"
# The marker file that the planted comctl32.dll leaves when it is loaded.
PLANTED_MARKER = "C:\\planted-comctl32-loaded.txt"



class Build:
    """A scenario being written: its folder, install directory and desktop."""

    def __init__(self, name, what):
        self.s = Scenario(name, what)
        self.root = SCENARIOS_ROOT + "\\" + name
        self.install = self.root + "\\Apps\\Marlith"
        self.elsewhere = self.root + "\\Temp\\marlun.exe"
        self.s.tail = self.install
        self.s.cwd = "C:\\"
        self.s.profile = self.root + "\\Profile"
        self.desktop = self.s.profile + "\\Desktop"

    def run_from(self, exe):
        self.s.exe = exe
        if exe.lower().startswith(self.install.lower() + "\\"):
            self.s.install = self.install

    def package_files(self, folder):
        self.s.package_files(folder, with_marlun=False)

    def package_registry(self):
        self.s.key(PACKAGE_KEY)
        self.s.value(PACKAGE_KEY, "UninstallString", uninstall_command(self.install))
        self.s.value(PACKAGE_KEY, "DisplayName", "MARLITH")

    def package(self):
        """The whole package: files (with a marlun.exe that is not running),
        registry entry and the shortcut on the profile's desktop."""
        self.package_files(self.install)
        self.s.file(self.install + "\\marlun.exe")
        self.package_registry()
        self.s.file(self.desktop + "\\marlith.lnk")

    def long_dir(self, length):
        """An install directory of exactly length characters below the usual one."""
        folder = self.install
        while length - len(folder) > 101:
            folder += "\\" + "d" * 100
        return folder + "\\" + "e" * (length - len(folder) - 1)

    def keep_files_and_dirs(self, unless=lambda item: False):
        for item in self.s.items:
            if item[0] in ("file", "dir") and not unless(item):
                self.s.keep("%s %s" % item[:2])


def _standard(b):
    b.s.full, b.s.end = True, "click"
    b.package()
    b.run_from(b.install + "\\marlun.exe")
    # A running image can't be deleted, so it stays and so does its directory.
    b.s.keep("file %s\\marlun.exe" % b.install, "dir " + b.install)


def _elsewhere(b):
    b.package()
    b.run_from(b.elsewhere)


def _own_files(b):
    b.s.end = "enter"
    b.package()
    b.s.file(b.install + "\\data\\notes.txt")
    b.s.file(b.install + "\\settings.cfg")
    b.run_from(b.elsewhere)
    b.s.keep("file %s\\data\\notes.txt" % b.install, "file %s\\settings.cfg" % b.install,
             "dir %s\\data" % b.install, "dir " + b.install)


def _key_with_subkey(b):
    b.s.end = "space"
    b.package()
    b.s.value(PACKAGE_KEY + "\\Settings", "Language", "en")
    b.run_from(b.elsewhere)
    # Its values go, the key itself is refused (a key with subkeys is not deleted).
    b.s.keep("key " + PACKAGE_KEY, "value %s\\Settings|Language" % PACKAGE_KEY)


def _quoted_tail(b):
    b.s.tail = '"%s"' % b.install
    b.package()
    b.run_from(b.elsewhere)
    b.keep_files_and_dirs(unless=lambda item: item[1].startswith(b.desktop))


def _switch_tail(b):
    # No switches: "/S" is the install directory, the folder S at the root of
    # the current drive, where none of the package's files are; the registry
    # rows and the shortcut still act.
    b.s.tail = "/S"
    b.package()
    b.run_from(b.elsewhere)
    b.keep_files_and_dirs(unless=lambda item: item[1].startswith(b.desktop))


def _trailing_backslash(b):
    b.s.tail = b.install + "\\"
    b.package()
    b.run_from(b.elsewhere)


def _empty_tail(b):
    b.s.tail, b.s.cwd = "", "C:\\"
    b.package_registry()
    b.s.file(b.desktop + "\\marlith.lnk")
    decoys = [("dir", "C:\\doc"), ("file", "C:\\doc\\README.HTM"), ("file", "C:\\doc\\LICENSE"),
              ("dir", "C:\\data"), ("file", "C:\\data\\pic01.rgb"), ("file", "C:\\data\\snd13.wav"),
              ("file", "C:\\marlith.exe"), ("file", "C:\\marlsd.exe"), ("file", "C:\\marlun.exe")]
    for kind, path in decoys:
        b.s.items.append((kind, path))
        b.s.keep("%s %s" % (kind, path))
    b.run_from(b.elsewhere)


def _read_only(b):
    b.package()
    b.s.read_only_file(b.install + "\\doc\\LICENSE")
    b.run_from(b.elsewhere)
    b.s.keep("file %s\\doc\\LICENSE" % b.install, "dir %s\\doc" % b.install, "dir " + b.install)


def _file_in_use(b):
    b.package()
    b.s.hold = b.install + "\\data\\pic05.rgb"
    b.run_from(b.elsewhere)
    b.s.keep("file " + b.s.hold, "dir %s\\data" % b.install, "dir " + b.install)


def _userprofile_other(b):
    other = b.root + "\\Profiles\\u1"
    b.package()
    b.s.profile = other
    b.s.file(other + "\\Desktop\\marlith.lnk")
    b.run_from(b.elsewhere)
    b.s.keep("file %s\\marlith.lnk" % b.desktop)


def _userprofile_unset(b):
    b.package()
    b.s.profile, b.s.profile_unset = None, True
    b.s.file("C:\\windows\\Desktop\\marlith.lnk")
    b.run_from(b.elsewhere)
    b.s.keep("file %s\\marlith.lnk" % b.desktop)


def _userprofile_empty(b):
    b.package()
    b.s.profile = ""
    b.s.file("C:\\Desktop\\marlith.lnk")
    b.run_from(b.elsewhere)
    b.s.keep("file %s\\marlith.lnk" % b.desktop)


def _from_entry(b):
    # As the list of installed programs starts the package's entry: an
    # install directory with blanks, the entry as docs/deploying.md gives
    # it, and the command line read back from it.
    b.install = b.root + "\\Program Files\\Marlith"
    b.s.tail = b.install
    b.s.end = "click"
    b.package()
    b.s.value(PACKAGE_KEY, "QuietUninstallString", uninstall_command(b.install))
    b.run_from(b.install + "\\marlun.exe")
    b.s.command_from_entry = (PACKAGE_KEY, "UninstallString")
    # The running image can't be deleted, so it stays and so does its directory.
    b.s.keep("file %s\\marlun.exe" % b.install, "dir " + b.install)


def _wrong_kinds(b):
    i = b.install
    for kind, path in [("dir", i), ("dir", i + "\\doc"), ("dir", i + "\\doc\\README.HTM"),
                       ("file", i + "\\doc\\LICENSE"), ("file", i + "\\data"),
                       ("file", i + "\\marlith.exe")]:
        b.s.items.append((kind, path))
    b.package_registry()
    b.run_from(b.elsewhere)
    # DeleteFileA leaves directories alone and RemoveDirectoryA files.
    b.s.keep("dir " + i, "dir %s\\doc" % i, "dir %s\\doc\\README.HTM" % i, "file %s\\data" % i)


def _forward_slashes(b):
    b.s.tail = b.install.replace("\\", "/")
    b.package()
    b.run_from(b.elsewhere)


def _relative_tail(b):
    b.s.cwd = b.root
    b.s.tail = "Apps\\Marlith"
    b.package()
    b.run_from(b.elsewhere)


def _dot_dot_tail(b):
    # One .. above the drive root: resolved, never above the root.
    b.s.tail = "C:\\..%s\\Apps\\Other\\..\\Marlith" % b.root[2:]
    b.package()
    b.run_from(b.elsewhere)


def _other_case(b):
    i = b.install
    b.s.tail = "c:" + b.root[2:].upper() + "\\APPS\\marlith"
    for kind, path in [("dir", i), ("dir", i + "\\DOC"), ("file", i + "\\DOC\\readme.htm"),
                       ("file", i + "\\DOC\\License"), ("dir", i + "\\Data"),
                       ("file", i + "\\Data\\PIC01.RGB"), ("file", i + "\\Data\\Snd09.Wav"),
                       ("file", i + "\\MARLITH.EXE")]:
        b.s.items.append((kind, path))
    b.s.value(UNINSTALL + "\\MARLITH", "UNINSTALLSTRING", uninstall_command(i))
    b.s.value(UNINSTALL + "\\MARLITH", "displayname", "MARLITH")
    b.s.file(b.desktop + "\\Marlith.LNK")
    b.run_from(b.elsewhere)


def _long_paths(b):
    folder = b.long_dir(248)
    b.s.tail = folder
    b.package_files(folder)
    b.s.file(folder + "\\marlun.exe")
    b.package_registry()
    b.s.file(b.desktop + "\\marlith.lnk")
    b.run_from(b.elsewhere)
    # 263 characters (doc\README.HTM, every data file) are refused; 260
    # (doc\LICENSE, marlith.exe) open, but where they are can't be told in
    # MAX_PATH characters, so they stay too, as on Windows; 259 and fewer go.
    for item in list(b.s.items):
        path = item[1]
        if (path.startswith((folder + "\\data\\", folder + "\\doc\\")) or path == folder + "\\marlith.exe"
                or path in (folder + "\\data", folder + "\\doc", folder) and item[0] == "dir"):
            b.s.keep("%s %s" % item[:2])


def _long_tail_cut(b):
    folder = b.long_dir(259)
    b.s.tail = folder + "\\more"
    b.s.dir(folder)
    b.package_registry()
    b.s.file(b.desktop + "\\marlith.lnk")
    b.run_from(b.elsewhere)


def _quoted_name_no_blank(b):
    b.package()
    b.run_from(b.elsewhere)
    b.s.command_line = '"%s"%s' % (b.elsewhere, b.install)


def _trailing_blank(b):
    # Windows trims trailing blanks from the last name of a path only:
    # "...\Marlith \doc" names a directory "Marlith " that is not there.
    b.s.tail = b.install + " "
    b.package()
    b.run_from(b.elsewhere)
    b.keep_files_and_dirs(unless=lambda item: item[1].startswith(b.desktop))


def _trailing_dot(b):
    # A name ending in one dot loses it anywhere in a path, unlike a blank.
    b.s.tail = b.install + "."
    b.package()
    b.run_from(b.elsewhere)


def _cwd_install_dir(b):
    b.s.cwd = b.install
    b.package()
    b.run_from(b.elsewhere)
    b.s.keep("dir " + b.install)


def _trailing_blank_last(b):
    empty = b.root + "\\Apps\\Empty"
    b.s.tail = empty + " "
    b.s.dir(empty)
    b.package_registry()
    b.run_from(b.elsewhere)


def _nothing_installed(b):
    b.s.end = "enter"
    b.s.key(UNINSTALL)
    b.run_from(b.elsewhere)
    b.s.keep("key " + UNINSTALL)


def _minimised(b):
    b.s.show = 7  # SW_SHOWMINNOACTIVE
    b.package()
    b.run_from(b.elsewhere)


def _tiny_screen(b, dialog_size):
    # One pixel smaller than the dialog: the half of -1 truncates to 0.
    b.s.screen = "%dx%d" % (dialog_size[0] - 1, dialog_size[1] - 1)
    b.s.end = "enter"
    b.package()
    b.run_from(b.elsewhere)


def _planted_dll(b):
    b.s.plant = b.root + "\\Temp\\comctl32.dll"
    b.s.marker = PLANTED_MARKER
    b.s.trace_loads = True
    b.package()
    b.run_from(b.elsewhere)
    b.s.file(b.s.plant)
    b.s.keep("file " + b.s.plant)


def _no_dialog(b):
    b.s.no_dialog = True
    b.package()
    b.run_from(b.elsewhere)


def _dpi_144(b, dialog_size):
    b.s.dpi, b.s.end = 144, "enter"
    b.s.base_size = "%dx%d" % dialog_size
    b.package()
    b.run_from(b.elsewhere)


def _wow64_package(b):
    """64-bit Windows: the package in the 32-bit program folder, its entry in
    the 32-bit registry view, and an entry of the same name in the 64-bit
    view, another program's, that must stay."""
    folder = b.root + "\\Program Files (x86)\\Marlith"
    b.install = folder
    b.s.bits = 64
    b.s.tail = folder
    b.package_files(folder)
    b.s.file(folder + "\\marlun.exe")
    b.s.key(WOW64_UNINSTALL + "\\marlith")
    b.s.value(WOW64_UNINSTALL + "\\marlith", "UninstallString", uninstall_command(folder))
    b.s.value(WOW64_UNINSTALL + "\\marlith", "DisplayName", "MARLITH")
    b.s.key(PACKAGE_KEY)
    b.s.value(PACKAGE_KEY, "UninstallString", "C:\\Program Files\\Other\\remove.exe")
    b.s.value(PACKAGE_KEY, "DisplayName", "Other 64-bit program")
    b.s.file(b.desktop + "\\marlith.lnk")
    b.s.keep("key " + PACKAGE_KEY, "value %s|UninstallString" % PACKAGE_KEY,
             "value %s|DisplayName" % PACKAGE_KEY)


def _wow64_package_elsewhere(b):
    _wow64_package(b)
    b.run_from(b.elsewhere)


def _wow64_from_install_dir(b):
    b.s.end = "click"
    _wow64_package(b)
    b.run_from(b.install + "\\marlun.exe")
    b.s.keep("file %s\\marlun.exe" % b.install, "dir " + b.install)


def _unseen_station(b):
    # As a deployment agent's service runs the UninstallString: on a window
    # station no one sees, where no one could press OK.
    b.s.station = "unseen"
    b.package()
    b.run_from(b.install + "\\marlun.exe")
    b.s.keep("file %s\\marlun.exe" % b.install, "dir " + b.install)


def _started_hidden(show):
    """Started hidden, as a script or an installer may start an uninstaller
    it waits for: the dialog is never visible, so no one could press OK."""
    def make(b):
        b.s.show, b.s.hidden = show, True
        b.package()
        b.run_from(b.elsewhere)
    return make


def _flood(b):
    # Another program's thread posts to the program's thread without pause,
    # from the first file row on for 10 s: every row still runs within 5 s.
    b.s.flood = True
    b.package()
    b.run_from(b.elsewhere)


def _flood_unseen_station(b):
    # The same where no one sees the dialog: the program still ends by itself.
    b.s.flood, b.s.station = True, "unseen"
    b.package()
    b.run_from(b.install + "\\marlun.exe")
    b.s.keep("file %s\\marlun.exe" % b.install, "dir " + b.install)


def _two_trailing_dots(b):
    # The intended difference names-ending-in-periods (README): Wine drops one
    # of the periods a directory name ends in, so "Marlith.." names
    # "Marlith.", while as the last name all its periods go. Windows from
    # Vista on keeps "Marlith..", as the stand-in does.
    # The walk opens each step in the long path form of the full path, which
    # is not normalised again, so under Wine the rows act in "Marlith." as
    # DeleteFileA does there: its doc\LICENSE goes, nothing of Marlith.
    b.s.hosted_differs = "the stand-in keeps Marlith.. as Windows does"
    b.s.tail = b.install + ".."
    b.package()
    b.s.file(b.install + ".\\doc\\LICENSE")
    b.s.file(b.install + "..\\doc\\README.HTM")
    b.run_from(b.elsewhere)
    b.keep_files_and_dirs(unless=lambda item: item[1].startswith(b.desktop) or
                          item[1] == b.install + ".\\doc\\LICENSE")


def _three_dots_name(b):
    # The same difference: under Wine "..." as a directory name loses a period
    # and leaves "..", which names nothing (ERROR_INVALID_NAME); as the last
    # name it goes entirely. On Windows "..." is an ordinary name.
    b.s.hosted_differs = "the stand-in takes ... as a name, as Windows does"
    dots = b.root + "\\Apps\\..."
    b.s.tail = dots
    b.s.file(dots + "\\doc\\README.HTM")
    b.s.file(dots + "\\marlith.exe")
    b.package_registry()
    b.run_from(b.elsewhere)
    b.s.keep("file %s\\doc\\README.HTM" % dots, "file %s\\marlith.exe" % dots)


def _device_namespace_tail(b):
    # Wine, as Windows, opens a path of the device namespace, and so does the
    # hosted stand-in: both remove the package.
    b.s.tail = "\\\\?\\" + b.install
    b.package()
    b.run_from(b.elsewhere)


# Scenarios with links that an ordinary user planted on the way to the rows'
# targets. Each link leads to the scenario's Out folder, which holds a file of
# every name the rows would remove there: all of them must stay, and the rows
# elsewhere still act. The link itself is no checked item: where a row's own
# target is a link, Windows (and the stand-in) remove the link, while Wine
# shows the program the link's target, so the row leaves it (README). The same
# holds for the install directory when a link in it stays.

def _drop_items(b, prefix):
    """Leaves out the items at or below a Windows path (nothing is made there)."""
    folded = prefix.lower()
    b.s.items = [item for item in b.s.items
                 if not (item[1].lower() == folded or item[1].lower().startswith(folded + "\\"))]


def _linked_package(b, link, name):
    """The package with a user's link at link to the Out folder's name; what
    the package had at and below link is made below it instead and must stay."""
    out = b.root + "\\Out\\" + name
    before = list(b.s.items)
    _drop_items(b, link)
    for item in before:
        if item[0] in ("file", "dir") and item[1].lower().startswith(link.lower()):
            moved = (item[0], out + item[1][len(link):])
            b.s.items.append(moved)
            b.s.keep("%s %s" % moved)
    b.s.links.append([link, out])


def _package_files_but(b, name):
    """The package's items in the install directory but those at and below
    name and the install directory itself."""
    saved = b.s.items
    b.s.items = []
    b.package_files(b.install)
    b.s.file(b.install + "\\marlun.exe")
    _drop_items(b, b.install + "\\" + name)
    b.s.items = saved + b.s.items[1:]


def _user_link_data(b):
    b.package()
    _linked_package(b, b.install + "\\data", "data")
    _drop_items(b, b.install)  # no dir item of the install directory: it goes only with the link
    _package_files_but(b, "data")
    b.run_from(b.elsewhere)


def _user_link_doc(b):
    b.package()
    _linked_package(b, b.install + "\\doc", "doc")
    _drop_items(b, b.install)
    _package_files_but(b, "doc")
    b.run_from(b.elsewhere)


def _user_link_install_dir(b):
    b.package()
    _linked_package(b, b.install, "Marlith")
    b.run_from(b.elsewhere)


def _user_link_parent(b):
    b.package()
    _linked_package(b, b.root + "\\Apps", "Apps")
    b.run_from(b.elsewhere)


def _user_link_profile(b):
    other = b.root + "\\Profiles\\u1"
    b.s.profile = other
    b.package()
    _drop_items(b, b.desktop)
    b.s.file(other + "\\Desktop\\marlith.lnk")
    _linked_package(b, other, "u1")
    b.run_from(b.elsewhere)


def _user_link_desktop(b):
    other = b.root + "\\Profiles\\u1"
    b.s.profile = other
    b.package()
    _drop_items(b, b.desktop)
    b.s.file(other + "\\Desktop\\marlith.lnk")
    _linked_package(b, other + "\\Desktop", "Desktop")
    b.run_from(b.elsewhere)


def _separator_tail(b):
    # A tail of separators alone: the paths below it would name \\doc, a
    # server. Wine's relay trace of the file calls must show none that starts
    # with two separators, and decoys at the drive root stay.
    b.s.tail, b.s.trace_files = "\\", True
    b.package_files("C:")
    b.s.items = [item for item in b.s.items if item != ("dir", "C:")]  # the drive root is no item
    b.keep_files_and_dirs()
    b.package_registry()
    b.s.file(b.desktop + "\\marlith.lnk")
    b.run_from(b.elsewhere)


WHAT = {
    "standard": (_standard, "standard install, run from the install directory, OK clicked"),
    "elsewhere": (_elsewhere, "run from outside the install directory, BM_CLICK on OK"),
    "from-entry": (_from_entry, "started as the list of programs starts the entry an installer writes: "
                   "an install directory with blanks, the package goes"),
    "own-files": (_own_files, "files of the user's own kept, Enter presses OK"),
    "key-with-subkey": (_key_with_subkey, "the package key has a subkey, Space presses OK"),
    "quoted-tail": (_quoted_tail, "tail in double quotes: no file path resolves, registry and shortcut go"),
    "switch-tail": (_switch_tail, "tail /S, as if a switch: a folder S at the drive root, so no file goes; "
                    "the entry and the shortcut do"),
    "trailing-backslash": (_trailing_backslash,
                           "tail ending in a backslash: the doubled separators still name the files"),
    "empty-tail": (_empty_tail, "empty tail, decoys at the drive root: no file or directory row acts"),
    "read-only": (_read_only, "a read-only file stays, and so do its directories"),
    "file-in-use": (_file_in_use, "a data file open in another process without sharing stays"),
    "userprofile-other": (_userprofile_other, "USERPROFILE names another folder: its desktop's shortcut goes"),
    "userprofile-unset": (_userprofile_unset, "no USERPROFILE: the shortcut under the Windows directory goes"),
    "userprofile-empty": (_userprofile_empty,
                          "USERPROFILE set but empty: the desktop is \\Desktop\\ on the current drive"),
    "wrong-kinds": (_wrong_kinds, "a directory where a file row points and a file where a directory row points"),
    "forward-slashes": (_forward_slashes, "tail written with forward slashes: both separators work"),
    "relative-tail": (_relative_tail, "relative tail: the paths begin at the current directory"),
    "dot-dot-tail": (_dot_dot_tail,
                     "tail with .. components, one above the drive root: resolved, never above the root"),
    "other-case": (_other_case, "names on disk and in the registry in other cases still match"),
    "long-paths": (_long_paths,
                   "install directory of 248 characters: rows longer than the ANSI path limit stay"),
    "long-tail-cut": (_long_tail_cut, "tail longer than 259 characters is cut to its first 259"),
    "quoted-name-no-blank": (_quoted_name_no_blank, "no blank between the quoted program name and the tail"),
    "trailing-blank": (_trailing_blank, "tail with a trailing blank: the paths below it name another directory"),
    "trailing-dot": (_trailing_dot, "tail with a trailing dot: dropped, the paths name the install directory"),
    "trailing-blank-last": (_trailing_blank_last,
                            "tail with a trailing blank: as the last name of a path it is trimmed"),
    "cwd-install-dir": (_cwd_install_dir, "the program's current directory is the install directory"),
    "nothing-installed": (_nothing_installed, "nothing installed: every row fails, the run still ends with 0"),
    "minimised": (_minimised, "started minimised (SW_SHOWMINNOACTIVE): the show state is used"),
    "tiny-screen": (_tiny_screen, "screen one pixel smaller than the dialog: the half of -1 truncates to 0"),
    "unseen-station": (_unseen_station, "started on a window station no one sees: the run ends by itself with 0"),
    "hidden-start": (_started_hidden(0),
                     "started with show state 0 (SW_HIDE): the dialog stays unseen, the run ends by itself with 0"),
    "show-state-12": (_started_hidden(12), "started with show state 12 (a value ShowWindow refuses): "
                      "the dialog stays unseen, the run ends by itself with 0"),
    "show-state-65535": (_started_hidden(65535), "started with show state 65535 (a value ShowWindow refuses): "
                         "the dialog stays unseen, the run ends by itself with 0"),
    "flood": (_flood, "a flood of posted messages during the run: the rows all run while it goes on"),
    "flood-unseen-station": (_flood_unseen_station,
                             "a flood of posted messages on a window station no one sees: the run ends by itself"),
    "planted-dll": (_planted_dll,
                    "a comctl32.dll planted beside the program, native DLLs preferred: it is not loaded"),
    "no-dialog": (_no_dialog, "the template names a class that does not exist: no dialog, the rows run, status 1"),
    "dpi-144": (_dpi_144, "a display at 144 dpi: the dialog laid out at 1.5 times, no text cut"),
    "wow64-package": (_wow64_package_elsewhere,
                      "64-bit Windows: 32-bit view's entry and the files go, the 64-bit view's entry stays"),
    "wow64-from-install-dir": (_wow64_from_install_dir, "64-bit Windows, run from the install directory, OK clicked"),
    # Settled differences the random runs found between the hosted program and Wine.
    "two-trailing-dots": (_two_trailing_dots,
                          "tail ending in two periods: under Wine the rows act in Marlith. as DeleteFileA does"),
    "three-dots-name": (_three_dots_name,
                        "tail whose last name is three periods: under Wine no path below it resolves"),
    "device-namespace-tail": (_device_namespace_tail,
                              "tail with the \\\\?\\ prefix: the paths it forms name the package's files"),
    # Links that an ordinary user planted on the way to the rows' targets.
    "user-link-data": (_user_link_data, "data is a user's link to another folder: the files there stay, the rest goes"),
    "user-link-doc": (_user_link_doc, "doc is a user's link to another folder: the files there stay, the rest goes"),
    "user-link-install-dir": (_user_link_install_dir,
                              "the install directory is a user's link: nothing behind it goes, the entry and shortcut do"),
    "user-link-parent": (_user_link_parent, "the install directory's parent is a user's link: nothing behind it goes"),
    "user-link-profile": (_user_link_profile,
                          "the profile is a user's link: the shortcut behind it stays, the package goes"),
    "user-link-desktop": (_user_link_desktop,
                          "the Desktop folder is a user's link: the shortcut behind it stays, the package goes"),
    "separator-tail": (_separator_tail, "tail \\: no file call gets a path that names a server, the entry and shortcut go"),
}


# The scenarios in the order they run and report.
NAMES = list(WHAT)


def scenario(name, dialog_size):
    """The scenario of that name; dialog_size (width, height) is the dialog's
    size in pixels at 96 dpi, which the screen and dpi scenarios need."""
    make, what = WHAT[name]
    b = Build(name, what)
    if make in (_tiny_screen, _dpi_144):
        make(b, dialog_size)
    else:
        make(b)
    return b.s


def planted_difference_scenario():
    """A standard install run from elsewhere whose kept list claims that a
    file the run removes stays: its end state check fails, as a check that
    differs on a platform does. The scenarios program's own test."""
    b = Build("planted-difference", "a planted wrong expectation: doc\\LICENSE said to stay")
    b.package()
    b.run_from(b.elsewhere)
    b.s.keep("file %s\\doc\\LICENSE" % b.install)
    return b.s


def screenshot_scenario(dpi):
    """A standard install run from its folder, the dialog's picture taken
    after the run: what scripts/screenshot shows."""
    b = Build("screenshot", "the dialog after the run, for the README")
    b.s.end, b.s.screenshot, b.s.dpi, b.s.screen = "click", True, dpi, "1024x768"
    b.package()
    b.run_from(b.install + "\\marlun.exe")
    b.s.keep("file %s\\marlun.exe" % b.install, "dir " + b.install)
    return b.s
