"""The scenarios: each makes a machine, says how the program is started and
how OK is pressed, and lists the items the run leaves. The expectations are
what Windows does as Wine shows it; where Windows is known or suspected to
differ, the scenario says so.

Every scenario's own items lie below a folder of its own,
C:\\marlun-scenarios\\<name>, with a profile of its own there; a few rows
name places outside any folder (the drive root for an empty tail, the
Windows directory's desktop), and those items are made and removed alike.

A scenario is a record (ScenarioRecord) in the table SCENARIOS. Its paths
are templates of the places its folder gives ({root}, {install},
{elsewhere}, {profile}, {desktop}; Places), or functions of the places
where a template can't say it; its items and kept items are Items (their
paths templates too) or parts that give several.
"""

import dataclasses
from typing import Callable, Dict, Tuple, Union

from machine import Item, Scenario, package_files, uninstall_command

UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
PACKAGE_KEY = UNINSTALL + "\\marlith"
# The Uninstall key of 32-bit programs as the 64-bit registry view names it.
WOW64_UNINSTALL = "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
SCENARIOS_ROOT = "C:\\marlun-scenarios"
# The marker file that the planted comctl32.dll leaves when it is loaded.
PLANTED_MARKER = "C:\\planted-comctl32-loaded.txt"


@dataclasses.dataclass(frozen=True)
class Places:
    """Where a scenario's machine lies: its folder, the install directory,
    the program's copy outside it, the profile and its desktop, and the
    dialog's size in pixels at 96 dpi (width, height)."""

    root: str
    install: str
    elsewhere: str
    profile: str
    desktop: str
    dialog: Tuple[int, int]

    def long_dir(self, length):
        """An install directory of exactly length characters below the usual one."""
        folder = self.install
        while length - len(folder) > 101:
            folder += "\\" + "d" * 100
        return folder + "\\" + "e" * (length - len(folder) - 1)


# A setting: a template of the places (str), a function of them, or a value as it is.
Setting = Union[str, Callable[[Places], object], int, bool, None]


def _resolved(setting, places):
    if isinstance(setting, str):
        return setting.format_map(vars(places))
    if callable(setting):
        return setting(places)
    if isinstance(setting, tuple):
        return tuple(_resolved(part, places) for part in setting)
    return setting


def _item_at(item, places):
    """The item with its templates filled in."""
    return dataclasses.replace(item, path=_resolved(item.path, places), name=_resolved(item.name, places),
                               data=_resolved(item.data, places))


# Parts that give several items.

def package_dirs_and_files(places):
    """The package's directories and files in the install directory, marlun.exe
    last (it is not running)."""
    return _package_at(places.install)


def _package_at(folder):
    return package_files(folder, with_marlun=False) + [Item.file(folder + "\\marlun.exe")]


REGISTRY = (Item.key(PACKAGE_KEY), Item.value(PACKAGE_KEY, "UninstallString", uninstall_command("{install}")),
            Item.value(PACKAGE_KEY, "DisplayName", "MARLITH"))
SHORTCUT = Item.file("{desktop}\\marlith.lnk")
# The whole package: files (with a marlun.exe that is not running), registry
# entry and the shortcut on the profile's desktop.
PACKAGE = (package_dirs_and_files,) + REGISTRY + (SHORTCUT,)
# A running image can't be deleted, so it stays and so does its directory.
RUNNING = (Item.file("{install}\\marlun.exe"), Item.dir("{install}"))


def files_and_dirs_but(*prefixes):
    """Kept: every file and directory made but those whose paths start with a prefix."""
    def kept(places, items):
        starts = tuple(_resolved(prefix, places) for prefix in prefixes)
        return [item for item in items if item.kind in ("file", "dir") and not item.path.startswith(starts)]
    return kept


def below(prefix):
    """Kept: every item made at or below a Windows path."""
    def kept(places, items):
        return [item for item in items if _at_or_below(item.path, _resolved(prefix, places))]
    return kept


def _at_or_below(path, prefix):
    return path.lower() == prefix.lower() or path.lower().startswith(prefix.lower() + "\\")


def package_moved(link, out):
    """The package's directories and files at and below link, made below out
    instead (where a user's link at link leads)."""
    def items(places):
        at, to = _resolved(link, places), _resolved(out, places)
        return [dataclasses.replace(item, path=to + item.path[len(at):])
                for item in package_dirs_and_files(places) if _at_or_below(item.path, at)]
    return items


def package_files_but(name):
    """The package's directories and files in the install directory but those
    at and below name, and the install directory itself."""
    def items(places):
        left = "%s\\%s" % (places.install, name)
        return [item for item in package_dirs_and_files(places)
                if item.path != places.install and not _at_or_below(item.path, left)]
    return items


def _long_paths_kept(places, items):
    # 263 characters (doc\README.HTM, every data file) are refused; 260
    # (doc\LICENSE, marlith.exe) open, but where they are can't be told in
    # MAX_PATH characters, so they stay too, as on Windows; 259 and fewer go.
    folder = places.long_dir(248)
    return [item for item in items
            if item.path.startswith((folder + "\\data\\", folder + "\\doc\\")) or item.path == folder + "\\marlith.exe"
            or item.path in (folder + "\\data", folder + "\\doc", folder) and item.kind == "dir"]


def _separator_tail_package(places):
    # The package's files at the drive root; the drive root itself is no item.
    return [item for item in package_files("C:", with_marlun=False) if item != Item.dir("C:")]


# The 64-bit view's entry of the same name, another program's, that must stay.
OTHER_64_BIT = (Item.key(PACKAGE_KEY),
                Item.value(PACKAGE_KEY, "UninstallString", "C:\\Program Files\\Other\\remove.exe"),
                Item.value(PACKAGE_KEY, "DisplayName", "Other 64-bit program"))
# 64-bit Windows: the package in the 32-bit program folder, its entry in the
# 32-bit registry view, and OTHER_64_BIT.
WOW64_PACKAGE = (package_dirs_and_files, Item.key(WOW64_UNINSTALL + "\\marlith"),
                 Item.value(WOW64_UNINSTALL + "\\marlith", "UninstallString", uninstall_command("{install}")),
                 Item.value(WOW64_UNINSTALL + "\\marlith", "DisplayName", "MARLITH")) + OTHER_64_BIT + (SHORTCUT,)
WOW64_INSTALL = "{root}\\Program Files (x86)\\Marlith"
OTHER_PROFILE = "{root}\\Profiles\\u1"
# Started hidden, as a script or an installer may start an uninstaller it
# waits for: the dialog is never visible, so no one could press OK.
UNSEEN = "the dialog stays unseen, the run ends by itself with 0"


# A part of a scenario's items: an Item, or a function of the places that gives several.
Part = Union[Item, Callable[[Places], list]]
# A part of its kept items: an Item, or a function of the places and the items made.
KeptPart = Union[Item, Callable[[Places, list], list]]


@dataclasses.dataclass(frozen=True)
class ScenarioRecord:
    """One scenario: its name and what it shows, the items made (in order)
    and those the run leaves, decoys (made and left, after the items),
    where the program is started from ("elsewhere" or "install": the
    install directory's marlun.exe), the install directory, tail, current
    directory and USERPROFILE (None: unset), paths made read-only, users'
    links (path, target), and the Scenario's other settings that differ
    from its defaults."""

    name: str
    what: str
    items: Tuple[Part, ...] = PACKAGE
    kept: Tuple[KeptPart, ...] = ()
    decoys: Tuple[Item, ...] = ()
    start: str = "elsewhere"
    install: str = "{root}\\Apps\\Marlith"
    tail: Setting = "{install}"
    cwd: Setting = "C:\\"
    profile: Setting = "{profile}"
    read_only: Tuple[str, ...] = ()
    links: Tuple[Tuple[str, str], ...] = ()
    settings: Dict[str, Setting] = dataclasses.field(default_factory=dict)


R = ScenarioRecord  # short, for the table alone
SCENARIOS = [
    R("standard", "standard install, run from the install directory, OK clicked",
      start="install", kept=RUNNING, settings=dict(full=True, end="click")),
    R("elsewhere", "run from outside the install directory, BM_CLICK on OK"),
    # As the list of installed programs starts the package's entry: an
    # install directory with blanks, the entry as docs/deploying.md gives
    # it, and the command line read back from it.
    R("from-entry", "started as the list of programs starts the entry an installer writes: "
      "an install directory with blanks, the package goes",
      install="{root}\\Program Files\\Marlith", start="install",
      items=PACKAGE + (Item.value(PACKAGE_KEY, "QuietUninstallString", uninstall_command("{install}")),),
      kept=RUNNING, settings=dict(end="click", command_from_entry=(PACKAGE_KEY, "UninstallString"))),
    R("own-files", "files of the user's own kept, Enter presses OK",
      items=PACKAGE + (Item.file("{install}\\data\\notes.txt"), Item.file("{install}\\settings.cfg")),
      kept=(Item.file("{install}\\data\\notes.txt"), Item.file("{install}\\settings.cfg"),
            Item.dir("{install}\\data"), Item.dir("{install}")),
      settings=dict(end="enter")),
    # Its values go, the key itself is refused (a key with subkeys is not deleted).
    R("key-with-subkey", "the package key has a subkey, Space presses OK",
      items=PACKAGE + (Item.value(PACKAGE_KEY + "\\Settings", "Language", "en"),),
      kept=(Item.key(PACKAGE_KEY), Item.value(PACKAGE_KEY + "\\Settings", "Language", "en")),
      settings=dict(end="space")),
    R("quoted-tail", "tail in double quotes: no file path resolves, registry and shortcut go",
      tail='"{install}"', kept=(files_and_dirs_but("{desktop}"),)),
    # No switches: "/S" is the install directory, the folder S at the root of
    # the current drive, where none of the package's files are; the registry
    # rows and the shortcut still act.
    R("switch-tail", "tail /S, as if a switch: a folder S at the drive root, so no file goes; "
      "the entry and the shortcut do",
      tail="/S", kept=(files_and_dirs_but("{desktop}"),)),
    R("trailing-backslash", "tail ending in a backslash: the doubled separators still name the files",
      tail="{install}\\"),
    R("empty-tail", "empty tail, decoys at the drive root: no file or directory row acts",
      tail="", items=REGISTRY + (SHORTCUT,),
      decoys=(Item.dir("C:\\doc"), Item.file("C:\\doc\\README.HTM"), Item.file("C:\\doc\\LICENSE"),
              Item.dir("C:\\data"), Item.file("C:\\data\\pic01.rgb"), Item.file("C:\\data\\snd13.wav"),
              Item.file("C:\\marlith.exe"), Item.file("C:\\marlsd.exe"), Item.file("C:\\marlun.exe"))),
    R("read-only", "a read-only file stays, and so do its directories",
      read_only=("{install}\\doc\\LICENSE",),
      kept=(Item.file("{install}\\doc\\LICENSE"), Item.dir("{install}\\doc"), Item.dir("{install}"))),
    R("file-in-use", "a data file open in another process without sharing stays",
      kept=(Item.file("{install}\\data\\pic05.rgb"), Item.dir("{install}\\data"), Item.dir("{install}")),
      settings=dict(hold="{install}\\data\\pic05.rgb")),
    R("userprofile-other", "USERPROFILE names another folder: its desktop's shortcut goes",
      profile=OTHER_PROFILE, items=PACKAGE + (Item.file(OTHER_PROFILE + "\\Desktop\\marlith.lnk"),),
      kept=(SHORTCUT,)),
    R("userprofile-unset", "no USERPROFILE: the shortcut under the Windows directory goes",
      profile=None, items=PACKAGE + (Item.file("C:\\windows\\Desktop\\marlith.lnk"),), kept=(SHORTCUT,),
      settings=dict(profile_unset=True)),
    R("userprofile-empty", "USERPROFILE set but empty: the desktop is \\Desktop\\ on the current drive",
      profile="", items=PACKAGE + (Item.file("C:\\Desktop\\marlith.lnk"),), kept=(SHORTCUT,)),
    # DeleteFileA leaves directories alone and RemoveDirectoryA files.
    R("wrong-kinds", "a directory where a file row points and a file where a directory row points",
      items=(Item.dir("{install}"), Item.dir("{install}\\doc"), Item.dir("{install}\\doc\\README.HTM"),
             Item.file("{install}\\doc\\LICENSE"), Item.file("{install}\\data"),
             Item.file("{install}\\marlith.exe")) + REGISTRY,
      kept=(Item.dir("{install}"), Item.dir("{install}\\doc"), Item.dir("{install}\\doc\\README.HTM"),
            Item.file("{install}\\data"))),
    R("forward-slashes", "tail written with forward slashes: both separators work",
      tail=lambda places: places.install.replace("\\", "/")),
    R("relative-tail", "relative tail: the paths begin at the current directory",
      cwd="{root}", tail="Apps\\Marlith"),
    # One .. above the drive root: resolved, never above the root.
    R("dot-dot-tail", "tail with .. components, one above the drive root: resolved, never above the root",
      tail=lambda places: "C:\\..%s\\Apps\\Other\\..\\Marlith" % places.root[2:]),
    R("other-case", "names on disk and in the registry in other cases still match",
      tail=lambda places: "c:" + places.root[2:].upper() + "\\APPS\\marlith",
      items=(Item.dir("{install}"), Item.dir("{install}\\DOC"), Item.file("{install}\\DOC\\readme.htm"),
             Item.file("{install}\\DOC\\License"), Item.dir("{install}\\Data"),
             Item.file("{install}\\Data\\PIC01.RGB"), Item.file("{install}\\Data\\Snd09.Wav"),
             Item.file("{install}\\MARLITH.EXE"),
             Item.value(UNINSTALL + "\\MARLITH", "UNINSTALLSTRING", uninstall_command("{install}")),
             Item.value(UNINSTALL + "\\MARLITH", "displayname", "MARLITH"),
             Item.file("{desktop}\\Marlith.LNK"))),
    R("long-paths", "install directory of 248 characters: rows longer than the ANSI path limit stay",
      tail=lambda places: places.long_dir(248),
      items=(lambda places: _package_at(places.long_dir(248)),) + REGISTRY + (SHORTCUT,),
      kept=(_long_paths_kept,)),
    R("long-tail-cut", "tail longer than 259 characters is cut to its first 259",
      tail=lambda places: places.long_dir(259) + "\\more",
      items=(lambda places: [Item.dir(places.long_dir(259))],) + REGISTRY + (SHORTCUT,)),
    R("quoted-name-no-blank", "no blank between the quoted program name and the tail",
      settings=dict(command_line='"{elsewhere}"{install}')),
    # Windows trims trailing blanks from the last name of a path only:
    # "...\Marlith \doc" names a directory "Marlith " that is not there.
    R("trailing-blank", "tail with a trailing blank: the paths below it name another directory",
      tail="{install} ", kept=(files_and_dirs_but("{desktop}"),)),
    # A name ending in one dot loses it anywhere in a path, unlike a blank.
    R("trailing-dot", "tail with a trailing dot: dropped, the paths name the install directory",
      tail="{install}."),
    R("trailing-blank-last", "tail with a trailing blank: as the last name of a path it is trimmed",
      tail="{root}\\Apps\\Empty ", items=(Item.dir("{root}\\Apps\\Empty"),) + REGISTRY),
    R("cwd-install-dir", "the program's current directory is the install directory",
      cwd="{install}", kept=(Item.dir("{install}"),)),
    R("nothing-installed", "nothing installed: every row fails, the run still ends with 0",
      items=(Item.key(UNINSTALL),), kept=(Item.key(UNINSTALL),), settings=dict(end="enter")),
    R("minimised", "started minimised (SW_SHOWMINNOACTIVE): the show state is used",
      settings=dict(show=7)),
    # One pixel smaller than the dialog: the half of -1 truncates to 0.
    R("tiny-screen", "screen one pixel smaller than the dialog: the half of -1 truncates to 0",
      settings=dict(screen=lambda places: "%dx%d" % (places.dialog[0] - 1, places.dialog[1] - 1), end="enter")),
    # As a deployment agent's service runs the UninstallString: on a window
    # station no one sees, where no one could press OK.
    R("unseen-station", "started on a window station no one sees: the run ends by itself with 0",
      start="install", kept=RUNNING, settings=dict(station="unseen")),
    R("hidden-start", "started with show state 0 (SW_HIDE): " + UNSEEN, settings=dict(show=0, hidden=True)),
    R("show-state-12", "started with show state 12 (a value ShowWindow refuses): " + UNSEEN,
      settings=dict(show=12, hidden=True)),
    R("show-state-65535", "started with show state 65535 (a value ShowWindow refuses): " + UNSEEN,
      settings=dict(show=65535, hidden=True)),
    # Another program's thread posts to the program's thread without pause,
    # from the first file row on for 10 s: every row still runs within 5 s.
    R("flood", "a flood of posted messages during the run: the rows all run while it goes on",
      settings=dict(flood=True)),
    # The same where no one sees the dialog: the program still ends by itself.
    R("flood-unseen-station", "a flood of posted messages on a window station no one sees: the run ends by itself",
      start="install", kept=RUNNING, settings=dict(flood=True, station="unseen")),
    R("planted-dll", "a comctl32.dll planted beside the program, native DLLs preferred: it is not loaded",
      decoys=(Item.file("{root}\\Temp\\comctl32.dll"),),
      settings=dict(plant="{root}\\Temp\\comctl32.dll", marker=PLANTED_MARKER, trace_loads=True)),
    R("no-dialog", "the template names a class that does not exist: no dialog, the rows run, status 1",
      settings=dict(no_dialog=True)),
    R("dpi-144", "a display at 144 dpi: the dialog laid out at 1.5 times, no text cut",
      settings=dict(dpi=144, end="enter", base_size=lambda places: "%dx%d" % places.dialog)),
    R("wow64-package", "64-bit Windows: 32-bit view's entry and the files go, the 64-bit view's entry stays",
      install=WOW64_INSTALL, items=WOW64_PACKAGE, kept=OTHER_64_BIT, settings=dict(bits=64)),
    R("wow64-from-install-dir", "64-bit Windows, run from the install directory, OK clicked",
      install=WOW64_INSTALL, items=WOW64_PACKAGE, kept=OTHER_64_BIT + RUNNING, start="install",
      settings=dict(bits=64, end="click")),
    # Settled differences the random runs found between the hosted program and Wine.
    # The intended difference names-ending-in-periods (README): Wine drops one
    # of the periods a directory name ends in, so "Marlith.." names
    # "Marlith.", while as the last name all its periods go. Windows from
    # Vista on keeps "Marlith..", as the stand-in does.
    # The walk opens each step in the long path form of the full path, which
    # is not normalised again, so under Wine the rows act in "Marlith." as
    # DeleteFileA does there: its doc\LICENSE goes, nothing of Marlith.
    R("two-trailing-dots", "tail ending in two periods: under Wine the rows act in Marlith. as DeleteFileA does",
      tail="{install}..",
      items=PACKAGE + (Item.file("{install}.\\doc\\LICENSE"), Item.file("{install}..\\doc\\README.HTM")),
      kept=(files_and_dirs_but("{desktop}", "{install}.\\doc\\LICENSE"),),
      settings=dict(hosted_differs="the stand-in keeps Marlith.. as Windows does")),
    # The same difference: under Wine "..." as a directory name loses a period
    # and leaves "..", which names nothing (ERROR_INVALID_NAME); as the last
    # name it goes entirely. On Windows "..." is an ordinary name.
    R("three-dots-name", "tail whose last name is three periods: under Wine no path below it resolves",
      tail="{root}\\Apps\\...",
      items=(Item.file("{root}\\Apps\\...\\doc\\README.HTM"), Item.file("{root}\\Apps\\...\\marlith.exe")) + REGISTRY,
      kept=(Item.file("{root}\\Apps\\...\\doc\\README.HTM"), Item.file("{root}\\Apps\\...\\marlith.exe")),
      settings=dict(hosted_differs="the stand-in takes ... as a name, as Windows does")),
    # Wine, as Windows, opens a path of the device namespace, and so does the
    # hosted stand-in: both remove the package.
    R("device-namespace-tail", "tail with the \\\\?\\ prefix: the paths it forms name the package's files",
      tail="\\\\?\\{install}"),
    # Links that an ordinary user planted on the way to the rows' targets.
    # Each link leads to the scenario's Out folder, which holds a file of
    # every name the rows would remove there: all of them must stay, and the
    # rows elsewhere still act. The link itself is no checked item: where a
    # row's own target is a link, Windows (and the stand-in) remove the link,
    # while Wine shows the program the link's target, so the row leaves it
    # (README). The same holds for the install directory when a link in it
    # stays, so there is no item of the install directory where a link in it
    # stays: it goes only with the link.
    R("user-link-data", "data is a user's link to another folder: the files there stay, the rest goes",
      items=REGISTRY + (SHORTCUT, package_moved("{install}\\data", "{root}\\Out\\data"), package_files_but("data")),
      kept=(below("{root}\\Out"),), links=(("{install}\\data", "{root}\\Out\\data"),)),
    R("user-link-doc", "doc is a user's link to another folder: the files there stay, the rest goes",
      items=REGISTRY + (SHORTCUT, package_moved("{install}\\doc", "{root}\\Out\\doc"), package_files_but("doc")),
      kept=(below("{root}\\Out"),), links=(("{install}\\doc", "{root}\\Out\\doc"),)),
    R("user-link-install-dir",
      "the install directory is a user's link: nothing behind it goes, the entry and shortcut do",
      items=REGISTRY + (SHORTCUT, package_moved("{install}", "{root}\\Out\\Marlith")),
      kept=(below("{root}\\Out"),), links=(("{install}", "{root}\\Out\\Marlith"),)),
    R("user-link-parent", "the install directory's parent is a user's link: nothing behind it goes",
      items=REGISTRY + (SHORTCUT, package_moved("{root}\\Apps", "{root}\\Out\\Apps")),
      kept=(below("{root}\\Out"),), links=(("{root}\\Apps", "{root}\\Out\\Apps"),)),
    R("user-link-profile", "the profile is a user's link: the shortcut behind it stays, the package goes",
      profile=OTHER_PROFILE,
      items=(package_dirs_and_files,) + REGISTRY + (Item.file("{root}\\Out\\u1\\Desktop\\marlith.lnk"),),
      kept=(below("{root}\\Out"),), links=((OTHER_PROFILE, "{root}\\Out\\u1"),)),
    R("user-link-desktop", "the Desktop folder is a user's link: the shortcut behind it stays, the package goes",
      profile=OTHER_PROFILE,
      items=(package_dirs_and_files,) + REGISTRY + (Item.file("{root}\\Out\\Desktop\\marlith.lnk"),),
      kept=(below("{root}\\Out"),), links=((OTHER_PROFILE + "\\Desktop", "{root}\\Out\\Desktop"),)),
    # A tail of separators alone: the paths below it would name \\doc, a
    # server. Wine's relay trace of the file calls must show none that starts
    # with two separators, and decoys at the drive root stay.
    R("separator-tail", "tail \\: no file call gets a path that names a server, the entry and shortcut go",
      tail="\\", items=(_separator_tail_package,) + REGISTRY + (SHORTCUT,),
      kept=(files_and_dirs_but("{desktop}"),), settings=dict(trace_files=True)),
]
del R

# The scenarios in the order they run and report.
NAMES = [record.name for record in SCENARIOS]
RECORDS = {record.name: record for record in SCENARIOS}

# The scenarios program's own test: a standard install run from elsewhere
# whose kept list claims that a file the run removes stays, so its end state
# check fails, as a check that differs on a platform does.
PLANTED_DIFFERENCE = ScenarioRecord("planted-difference", "a planted wrong expectation: doc\\LICENSE said to stay",
                                    kept=(Item.file("{install}\\doc\\LICENSE"),))
# A standard install run from its folder, the dialog's picture taken after
# the run: what scripts/screenshot shows.
SCREENSHOT = ScenarioRecord("screenshot", "the dialog after the run, for the README", start="install", kept=RUNNING,
                            settings=dict(end="click", screenshot=True, screen="1024x768"))


def _made(parts, places, *arguments):
    items = []
    for part in parts:
        items += [_item_at(part, places)] if isinstance(part, Item) else part(places, *arguments)
    return items


def _marked(items, read_only):
    return [dataclasses.replace(item, read_only=True) if item.path in read_only else item for item in items]


def build(record, dialog_size):
    """The Scenario a record describes; dialog_size (width, height) is the
    dialog's size in pixels at 96 dpi, which the screen and dpi scenarios
    need."""
    root = SCENARIOS_ROOT + "\\" + record.name
    places = Places(root=root, install=record.install.format(root=root), elsewhere=root + "\\Temp\\marlun.exe",
                    profile=root + "\\Profile", desktop=root + "\\Profile\\Desktop", dialog=tuple(dialog_size))
    read_only = set(_resolved(path, places) for path in record.read_only)
    items = _marked(_made(record.items + record.decoys, places), read_only)
    kept = _marked(_made(record.kept, places, items) + _made(record.decoys, places), read_only)
    exe = places.elsewhere if record.start == "elsewhere" else places.install + "\\marlun.exe"
    inside = exe.lower().startswith(places.install.lower() + "\\")
    return Scenario(record.name, record.what, exe=exe, install=places.install if inside else None,
                    tail=_resolved(record.tail, places), cwd=_resolved(record.cwd, places),
                    profile=_resolved(record.profile, places), items=items, kept=kept,
                    links=[_resolved(link, places) for link in record.links],
                    **{field: _resolved(value, places) for field, value in record.settings.items()})


def scenario(name, dialog_size):
    """The scenario of that name (see build)."""
    return build(RECORDS[name], dialog_size)


def planted_difference_scenario():
    return build(PLANTED_DIFFERENCE, (0, 0))


def screenshot_scenario(dpi):
    return build(dataclasses.replace(SCREENSHOT, settings=dict(SCREENSHOT.settings, dpi=dpi)), (0, 0))
