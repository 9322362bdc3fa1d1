"""A scenario's machine, written once for every side: as the description the
scenarios program reads inside Windows or Wine, and as a hosted machine
folder (drive folders and registry.reg) for the hosted program; read back
as the items left.

An item is a record (Item): a directory or a file at a Windows path with a
drive, a registry key (HKLM\\... or HKCU\\...), or a value of a key, whose
data is a string (REG_SZ) or an int (REG_DWORD). label() names each item as
the description's kept lines and the end state's report name it.
"""

import dataclasses
import fcntl
import os
import shutil
import stat
import subprocess
from typing import Optional, Tuple, Union

# The extended attribute that makes a directory read-only on the hosted machine (README).
READ_ONLY_DIRECTORY = "user.marlun.readonly"
ROOT_NAMES = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER"}
KINDS = ("dir", "file", "key", "value")

PACKAGE_ITEMS_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support",
                                  "package_items.inc")


@dataclasses.dataclass(frozen=True)
class Item:
    """One item of a machine: kind is "dir", "file", "key" or "value"; path is
    the Windows path of a directory or file, or the key of a key or value;
    a value has its name and data; a directory or file may be read-only."""

    kind: str
    path: str
    name: Optional[str] = None
    data: Union[str, int, None] = None
    read_only: bool = False

    def __post_init__(self):
        if self.kind not in KINDS:
            raise ValueError("no item kind %r" % self.kind)
        if (self.kind == "value") != (self.name is not None and self.data is not None):
            raise ValueError("a value, and only a value, has a name and data: %r" % (self,))
        if self.read_only and self.kind not in ("dir", "file"):
            raise ValueError("only a directory or a file is read-only: %r" % (self,))

    @classmethod
    def dir(cls, path, read_only=False):
        return cls("dir", path, read_only=read_only)

    @classmethod
    def file(cls, path, read_only=False):
        return cls("file", path, read_only=read_only)

    @classmethod
    def key(cls, key):
        return cls("key", key)

    @classmethod
    def value(cls, key, name, data):
        return cls("value", key, name, data)


def label(item):
    """"dir PATH", "file PATH", "key KEY", "value KEY|NAME": how kept lists
    and end states name an item."""
    if item.kind == "value":
        return "value %s|%s" % (item.path, item.name)
    return "%s %s" % (item.kind, item.path)


def _package_items(path=PACKAGE_ITEMS_LIST):
    """The package's items below its install directory from the one list of
    them (C string literals, one a line; a directory's ends in a backslash)."""
    with open(path) as lines:
        return [line.strip()[1:-2].replace("\\\\", "\\") for line in lines if line.startswith('"')]


# The package's directories and files below its install directory.
PACKAGE_DIRS = [item[:-1] for item in _package_items() if item.endswith("\\")]
PACKAGE_FILES = [item for item in _package_items() if not item.endswith("\\")]


def package_files(folder, with_marlun=True):
    """The package's directories and files below folder, in the order an
    installer makes them; marlun.exe too unless told otherwise."""
    items = [Item.dir(folder)]
    for name in PACKAGE_DIRS:
        items.append(Item.dir(folder + "\\" + name))
        items += [Item.file(folder + "\\" + path) for path in PACKAGE_FILES if path.startswith(name + "\\")]
    return items + [Item.file(folder + "\\" + path) for path in PACKAGE_FILES
                    if "\\" not in path and (with_marlun or path != "marlun.exe")]


def uninstall_command(install):
    """The UninstallString an installer writes (docs/deploying.md): the
    program's path in double quotes, then the install directory as it is."""
    return '"%s\\marlun.exe" %s' % (install, install)


def command_parts(command, is_file):
    """A command line as Windows starts it: the program, which is the quoted
    name, or else the first blank-separated start of the line that names a
    file (is_file(path), with or without ".exe"), as CreateProcess searches;
    and the tail the program's own rule takes, after the quoted name or the
    first blank and the blanks that follow."""
    if command.startswith('"'):
        program, _, rest = command[1:].partition('"')
        return program, rest.lstrip(" \t")
    words = command.split(" ")
    program = words[0]
    for end in range(1, len(words) + 1):
        start = " ".join(words[:end])
        found = next((name for name in (start, start + ".exe") if is_file(name)), None)
        if found:
            program = found
            break
    return program, command.partition(" ")[2].lstrip(" \t")


@dataclasses.dataclass(frozen=True)
class Scenario:
    """One machine and one start of the program on it."""

    name: str
    what: str = ""
    bits: int = 32
    exe: Optional[str] = None  # where the program's copy is started from
    install: Optional[str] = None  # the install directory, when the program runs from inside it
    tail: str = ""
    command_line: Optional[str] = None  # a whole command line instead of "<exe>" <tail>
    command_from_entry: Optional[Tuple[str, str]] = None  # (key, name): the command line that value holds
    cwd: str = "C:\\"
    profile: Optional[str] = None  # USERPROFILE ("" is set and empty); None with profile_unset
    profile_unset: bool = False
    end: str = "bm_click"
    full: bool = False
    hold: Optional[str] = None  # a file held open without sharing while the program runs
    show: Optional[int] = None
    station: Optional[str] = None
    hidden: bool = False  # the show state leaves the dialog unseen: the run ends by itself
    flood: bool = False  # a thread posts to the program's thread from its first file row on
    no_dialog: bool = False
    screenshot: bool = False  # the runner takes a picture of the dialog before OK
    plant: Optional[str] = None
    marker: Optional[str] = None
    base_size: Optional[str] = None
    items: Tuple[Item, ...] = ()
    kept: Tuple[Item, ...] = ()  # the items the run leaves
    links: Tuple[Tuple[str, str], ...] = ()  # (path, target): an ordinary user's links to directories
    snapshot: bool = False  # the end state listed whole instead of checked
    short_tail: bool = False  # the program is given the tail in its short names
    # What only the Wine lane sets up around the program.
    screen: str = "1024x767"
    dpi: Optional[int] = None
    trace_loads: bool = False
    trace_files: bool = False
    hosted_differs: Optional[str] = None  # why the hosted program is not held to it

    def __post_init__(self):
        # Lists given are kept as tuples: a scenario made is not changed.
        object.__setattr__(self, "items", tuple(self.items))
        object.__setattr__(self, "kept", tuple(self.kept))
        object.__setattr__(self, "links", tuple(tuple(link) for link in self.links))


def description_text(scenario):
    """The description file of the scenarios program (one directive a line)."""
    lines = ["scenario " + scenario.name, "what " + scenario.what, "bits %d" % scenario.bits,
             "exe " + scenario.exe, "tail " + scenario.tail, "cwd " + scenario.cwd,
             "end " + scenario.end]
    if scenario.command_line is not None:
        lines.append("command-line " + scenario.command_line)
    if scenario.command_from_entry is not None:
        lines.append("command-from-entry %s|%s" % scenario.command_from_entry)
    if scenario.profile_unset:
        lines.append("profile-unset")
    elif scenario.profile is not None:
        lines.append("profile " + scenario.profile)
    for flag, line in [(scenario.full, "full"), (scenario.no_dialog, "no-dialog"),
                       (scenario.hidden, "hidden"), (scenario.flood, "flood"),
                       (scenario.snapshot, "snapshot"), (scenario.screenshot, "screenshot"),
                       (scenario.short_tail, "short-tail")]:
        if flag:
            lines.append(line)
    for field in ("hold", "show", "station", "plant", "marker", "base_size", "dpi"):
        value = getattr(scenario, field)
        if value is not None:
            lines.append("%s %s" % (field.replace("_", "-"), value))
    lines += [line for item in scenario.items for line in description_lines(item)]
    lines += ["link %s|%s" % (path, target) for path, target in scenario.links]
    lines += ["kept " + label(kept) for kept in scenario.kept]
    for line in lines:
        if "\n" in line or "\r" in line:
            raise ValueError("a line break in a description line: %r" % line)
    return "\n".join(lines) + "\n"


def description_lines(item):
    """An item's lines in a description: its label, a value with its data
    (a dword's in hex), a read-only file as "read-only PATH" alone, a
    read-only directory's line after its own."""
    if item.kind == "value":
        if isinstance(item.data, int):
            return ["value-dword %s|%s|%08x" % (item.path, item.name, item.data)]
        return ["value %s|%s|%s" % (item.path, item.name, item.data)]
    if item.kind == "file" and item.read_only:
        return ["read-only " + item.path]
    return [label(item)] + (["read-only " + item.path] if item.read_only else [])


def host_path(machine, windows_path):
    """The host path of a Windows path with a drive, in a hosted machine folder."""
    drive, rest = windows_path[0].lower(), windows_path[2:]
    names = [name for name in rest.split("\\") if name]
    return os.path.join(machine, "drive_" + drive, *names)


def full_key_name(key):
    root, _, rest = key.partition("\\")
    return ROOT_NAMES.get(root.upper(), root) + ("\\" + rest if rest else "")


def _quoted(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def value_line(name, data):
    """A registry-editor file's line for a value."""
    name_text = _quoted(name) if name else "@"
    if isinstance(data, int):
        return "%s=dword:%08x" % (name_text, data)
    return "%s=%s" % (name_text, _quoted(data))


def registry_text(items, first_lines=()):
    """The items' keys and values as a registry-editor file (version 5), each
    key once (names match in any case), parents first as the items list them."""
    keys = []
    values = {}
    for item in items:
        if item.kind not in ("key", "value"):
            continue
        folded = item.path.lower()
        if folded not in values:
            keys.append(item.path)
            values[folded] = []
        if item.kind == "value":
            values[folded].append(value_line(item.name, item.data))
    lines = ["Windows Registry Editor Version 5.00", ""] + list(first_lines)
    for key in keys:
        lines.append("[%s]" % full_key_name(key))
        lines += values[key.lower()]
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def write_files(machine, items, exe=None, exe_from=None):
    """Creates the file-system items in a hosted machine folder (directories
    first), the program's copy at exe from exe_from (a stand-in file when
    None), read-only items last."""
    for item in items:
        if item.kind == "dir":
            os.makedirs(host_path(machine, item.path), exist_ok=True)
    for item in items:
        if item.kind != "file":
            continue
        path = host_path(machine, item.path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write("marlith test file: %s\n" % item.path)
    if exe is not None:
        path = host_path(machine, exe)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if exe_from is not None:
            shutil.copyfile(exe_from, path)
            os.chmod(path, 0o755)
        else:
            with open(path, "w") as out:
                out.write("the program's stand-in\n")
    # A read-only file has no write bits; a directory is marked as the
    # stand-in reads it, and stays writable.
    for windows_path in [item.path for item in items if item.read_only]:
        path = host_path(machine, windows_path)
        if os.path.islink(path) or not os.path.lexists(path):
            continue
        if os.path.isdir(path):
            os.setxattr(path, READ_ONLY_DIRECTORY, b"1", follow_symlinks=False)
        else:
            os.chmod(path, os.stat(path).st_mode & ~0o222)


def make_link(machine, path, target):
    """An ordinary user's link at path to target, relative, so that it leads
    to the same place in every drive folder (Wine counts every file as the
    prefix user's; the stand-in looks at the owner)."""
    link = host_path(machine, path)
    os.makedirs(os.path.dirname(link), exist_ok=True)
    os.symlink(os.path.relpath(host_path(machine, target), os.path.dirname(link)), link)
    if os.getuid() == 0:
        os.lchown(link, 1000, 1000)


def run_hosted(folder, scenario, hosted, skeleton=(), stand_in=False, short_path=None):
    """Writes the scenario as a hosted machine folder (the skeleton's
    directories, the items, the program's copy where the scenario starts it
    from inside the install directory, or a stand-in file there when asked,
    the links, registry.reg) and runs the hosted program on it the same way:
    its current directory, USERPROFILE, a file held, OK pressed by a key byte
    on stdin; a scenario with a short tail gets the short form that the
    program short_path (short-path-name) asks of the stand-in, as the Wine
    side asks Wine. Gives the finished run (output in stdout, the tail given
    in tail)."""
    for path in skeleton:
        os.makedirs(host_path(folder, path), exist_ok=True)
    inside = scenario.install is not None
    if inside or stand_in:
        write_files(folder, scenario.items, scenario.exe, hosted if inside else None)
    else:
        write_files(folder, scenario.items)
    for path, target in scenario.links:
        make_link(folder, path, target)
    with open(os.path.join(folder, "registry.reg"), "w", newline="") as out:
        out.write(registry_text(scenario.items))
    # Started from inside the machine when the scenario runs from the install
    # directory, from outside it otherwise; with the command line an entry
    # holds, the program and the tail are that command line's.
    program = host_path(folder, scenario.exe) if inside else hosted
    tail = scenario.tail
    if scenario.command_from_entry is not None:
        key, name = scenario.command_from_entry
        command = next(item.data for item in scenario.items
                       if item.kind == "value" and (item.path, item.name) == (key, name))
        exe, tail = command_parts(command, lambda path: os.path.isfile(host_path(folder, path)))
        program = host_path(folder, exe)
    env = {k: v for k, v in os.environ.items() if k.upper() != "USERPROFILE"}
    env.update(MARLUN_MACHINE=folder, windir="C:\\windows")
    if not scenario.profile_unset:
        env["USERPROFILE"] = scenario.profile
    if scenario.short_tail and short_path:
        asked = subprocess.run([short_path, tail], env=env, cwd=host_path(folder, scenario.cwd),
                               stdout=subprocess.PIPE, timeout=60)
        if asked.returncode == 0 and asked.stdout.strip():
            tail = asked.stdout.decode("utf-8", "replace").rstrip("\n")
    held = None
    if scenario.hold:
        # A file in use: an flock held here, not inherited by the program.
        held = os.open(host_path(folder, scenario.hold), os.O_RDONLY | os.O_CLOEXEC)
        fcntl.flock(held, fcntl.LOCK_EX)
    try:
        run = subprocess.run([program, tail], input=b"\r", env=env, timeout=60, cwd=host_path(folder, scenario.cwd),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        run.tail = tail
        return run
    finally:
        if held is not None:
            os.close(held)


def _decode(raw):
    if raw[:2] == b"\xff\xfe":
        return raw[2:].decode("utf-16-le")
    return raw.decode("utf-8", "replace")


def registry_names(raw):
    """The labels of the keys and values of a registry-editor file in UTF-8
    or UTF-16 with BOM, their names in lower case, keys by their full names."""
    names = set()
    key = None
    for line in _decode(raw).replace("\r", "").split("\n"):
        if line.startswith("["):
            key = line[1:].rstrip().rstrip("]").lower()
            names.add(label(Item.key(key)))
        elif key is not None and line.startswith('"'):
            names.add(label(Item.value(key, line[1:].split('"=', 1)[0].lower(), "")))
    return names


def _registry_name(item):
    """A key's or value's label as registry_names gives it."""
    return label(dataclasses.replace(item, path=full_key_name(item.path).lower(),
                                     name=item.name.lower() if item.name is not None else None))


def items_present(machine, items):
    """The items found in a hosted machine folder after a run."""
    raw = b""
    registry = os.path.join(machine, "registry.reg")
    if os.path.exists(registry):
        raw = open(registry, "rb").read()
    names = registry_names(raw)
    present = []
    for item in items:
        if item.kind == "file":
            found = os.path.isfile(host_path(machine, item.path))
        elif item.kind == "dir":
            found = os.path.isdir(host_path(machine, item.path))
        else:
            found = _registry_name(item) in names
        if found:
            present.append(item)
    return present


def end_state_line(items, kept, present):
    """The "end state" check line, as the scenarios program writes it: ok
    with what was removed and kept, or FAIL with what is wrong."""
    labels = [label(item) for item in items]
    present_labels = [label(item) for item in present]
    kept = [label(item) for item in kept]
    wrong = ["expected item never prepared: " + k for k in kept if k not in labels]
    for item_label in labels:
        if item_label in present_labels and item_label not in kept:
            wrong.append("still there: " + item_label)
        elif item_label not in present_labels and item_label in kept:
            wrong.append("removed: " + item_label)
    if wrong:
        shown = wrong[:12] + (["and %d more" % (len(wrong) - 12)] if len(wrong) > 12 else [])
        return False, "end state", "; ".join(shown)
    shown = present_labels[:6] + (["and %d more" % (len(present_labels) - 6)]
                                  if len(present_labels) > 6 else [])
    return True, "end state: %d of %d items removed, kept: [%s]" % (
        len(items) - len(present), len(items), "; ".join(shown)), ""


def tree_listing(machine, roots):
    """"d|f|l PATH[ read-only]" for each root path and everything below the
    root directories, as the scenarios program's snapshot lists them."""
    lines = set()
    for root in roots:
        top = host_path(machine, root)
        if not os.path.lexists(top):
            continue
        lines.add(_entry_line(top, root))
        if os.path.islink(top) or not os.path.isdir(top):
            continue
        for folder, dirs, files in os.walk(top):
            relative = os.path.relpath(folder, top)
            prefix = root if relative == "." else root + "\\" + relative.replace("/", "\\")
            for name in dirs + files:
                lines.add(_entry_line(os.path.join(folder, name), prefix + "\\" + name))
    return sorted(lines)


def _read_only(path, status):
    if stat.S_ISLNK(status.st_mode):
        return False
    if stat.S_ISDIR(status.st_mode):
        return READ_ONLY_DIRECTORY in os.listxattr(path, follow_symlinks=False)
    return not status.st_mode & 0o200


def _entry_line(path, windows_path):
    status = os.lstat(path)
    kind = "l" if os.path.islink(path) else "d" if os.path.isdir(path) else "f"
    return "%s %s%s" % (kind, windows_path, " read-only" if _read_only(path, status) else "")
