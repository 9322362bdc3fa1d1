"""Wine machines for the end-to-end tests, the screenshot and the benchmark: a
prefix made once a run (and cloned for every use), an Xvfb display and a
wineserver. The harness imports it; bench/run calls its command line. Needs
wine, wine32:i386, wine64 (for the 64-bit prefix) and xvfb.

  wine_machine.py environment SCRATCH   shell lines keeping Wine quiet and inside SCRATCH
  wine_machine.py make-prefix PREFIX    a prefix of $WINEARCH at PREFIX (from the run's cache)
  wine_machine.py clone-prefix FROM TO
  wine_machine.py start-xvfb WxH        prints the display (":N") and Xvfb's process id
  wine_machine.py stop-xvfb PID
  wine_machine.py stop-wineserver       ends $WINEPREFIX's wineserver and its processes
  wine_machine.py reg-add ARGUMENT...   wine reg add ARGUMENT... /f, quietly
  wine_machine.py prefix-user PREFIX    the prefix user's name
"""

import contextlib
import fcntl
import os
import select
import shlex
import shutil
import signal
import subprocess
import sys

# Where scripts/test keeps the prefixes of its run, one of each kind, made once.
CACHE_VARIABLE = "MARLUN_WINE_PREFIXES"
# Variables that would point Wine at another installation.
UNSET = ("WINESERVER", "WINELOADER")
FONTS = "/usr/share/wine/fonts"
# Wine-drawn captions and focus on a bare X server (Managed and Decorated
# off), no debugger on a crash (the program then ends with its exception code).
SETTINGS = [
    ["HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N"],
    ["HKCU\\Software\\Wine\\X11 Driver", "/v", "Decorated", "/d", "N"],
    ["HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", "/v", "Auto", "/d", "1"],
    ["HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", "/v", "Debugger", "/d", ""],
]
XVFB_START_SECONDS = 10


def settings(scratch):
    """The environment that keeps Wine quiet and inside the scratch folder: the
    prefix links the profile's folders into $HOME, and no Mono or Gecko
    installer may wait for a download."""
    return {"HOME": os.path.join(scratch, "home"), "TMPDIR": os.path.join(scratch, "tmp"), "WINEARCH": "win32",
            "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def enter_environment(scratch, environ=os.environ):
    """Sets settings(scratch) in environ (this process's by default), less the
    variables of UNSET, and makes HOME and TMPDIR."""
    values = settings(scratch)
    os.makedirs(values["HOME"], exist_ok=True)
    os.makedirs(values["TMPDIR"], exist_ok=True)
    environ.update(values)
    for name in UNSET:
        environ.pop(name, None)


def shell_lines(scratch):
    """enter_environment as lines for a shell's eval (HOME and TMPDIR made)."""
    enter_environment(scratch, {})
    lines = ["export %s=%s" % (name, shlex.quote(value)) for name, value in settings(scratch).items()]
    return lines + ["unset " + " ".join(UNSET)]


def wine_environment(prefix, display=None, bits=None, base=None):
    """The environment of Wine programs on prefix (and display, when given)."""
    env = dict(os.environ if base is None else base, WINEPREFIX=prefix)
    if display is not None:
        env["DISPLAY"] = display
    if bits is not None:
        env["WINEARCH"] = "win%d" % bits
    return env


class Xvfb:
    """An X server on a free display of the given size (WxH): the server
    writes its display number to the pipe -displayfd names once it listens."""

    def __init__(self, size, program="Xvfb"):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                [program, "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        try:
            number = _display_number(read_end, XVFB_START_SECONDS)
        finally:
            os.close(read_end)
        if number is None:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.pid = self.process.pid

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


def _display_number(fd, seconds):
    """The number written to fd before its end or the time is up, or None."""
    text = b""
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], seconds)
        chunk = os.read(fd, 64) if ready else b""
        if not chunk:
            break
        text += chunk
    number = text.decode("ascii", "replace").strip()
    return number if number.isdigit() else None


def stop_process(pid, seconds=10):
    """Ends a process that is not this one's child (an Xvfb a command line
    started) and waits for it to be gone."""
    try:
        handle = os.pidfd_open(pid)
    except ProcessLookupError:
        return
    try:
        signal.pidfd_send_signal(handle, signal.SIGTERM)
        select.select([handle], [], [], seconds)
    except ProcessLookupError:
        pass
    finally:
        os.close(handle)


@contextlib.contextmanager
def session(prefix, size, bits=None):
    """Wine programs on prefix with a display of its own of the given size:
    gives their environment; on leaving, the prefix's wineserver is ended
    (and with it every program of the prefix), then the display."""
    xvfb = Xvfb(size)
    try:
        env = wine_environment(prefix, xvfb.display, bits)
        try:
            yield env
        finally:
            stop_wineserver(env)
    finally:
        xvfb.stop()


def start_wineserver(env):
    """A persistent wineserver for env's WINEPREFIX."""
    subprocess.run(["wineserver", "-p"], env=env, check=True)


def stop_wineserver(env=None):
    """Ends the wineserver of env's WINEPREFIX, and with it every process of
    that prefix."""
    for flag in ("-k", "-w"):
        subprocess.run(["wineserver", flag], env=env, stderr=subprocess.DEVNULL)


def reg_add(env, *arguments):
    subprocess.run(["wine", "reg", "add"] + list(arguments) + ["/f"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def replace_profile_links(prefix):
    """Real folders in place of the links the profiles' folders are into
    $HOME, so that nothing a scenario does reaches outside the prefix."""
    users = os.path.join(prefix, "drive_c", "users")
    for user in _names(users):
        for name in _names(os.path.join(users, user)):
            path = os.path.join(users, user, name)
            if os.path.islink(path):
                os.unlink(path)
                os.mkdir(path)


def fresh_prefix(prefix, env):
    """A new prefix at prefix, of env's WINEARCH (win32, or win64 for a 64-bit
    Windows that runs 32-bit programs too), with SETTINGS, real profile
    folders and Wine's own fonts (fonts-wine) in the Windows fonts folder,
    where this Wine finds them: the dialog's "MS Sans Serif" and the caption
    buttons' Marlett."""
    env = dict(env, WINEPREFIX=prefix)
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    if os.path.isdir(FONTS):
        for name in _names(FONTS):
            if os.path.isfile(os.path.join(FONTS, name)):
                shutil.copy(os.path.join(FONTS, name), fonts)
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for setting in SETTINGS:
        reg_add(env, *setting)
    stop_wineserver(env)
    replace_profile_links(prefix)


def make_prefix(prefix, env, fresh=fresh_prefix):
    """The prefix of fresh_prefix at prefix; with env naming a cache folder
    (CACHE_VARIABLE), each kind (WINEARCH) is made there once, under a lock
    that other makers wait for, and cloned."""
    cache = env.get(CACHE_VARIABLE)
    if not cache:
        fresh(prefix, env)
        return
    made = os.path.join(cache, env.get("WINEARCH") or "win32")
    with open(made + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(made + ".done"):
            fresh(made, env)
            open(made + ".done", "w").close()
    os.makedirs(os.path.dirname(os.path.abspath(prefix)), exist_ok=True)
    clone_prefix(made, prefix)


def copied_in_clone(relative):
    """Whether a clone gets a copy of its own of the file at relative (a path
    below the prefix): the registry and settings files near the top, which
    Wine writes; every other file is a hard link to the never-written one."""
    return relative.endswith((".reg", ".ini")) and len(relative.split(os.sep)) <= 3


def clone_prefix(source, target):
    """Clones prefix source to target (which must not exist): its folders made
    anew, its links as links, its files hard links or, where copied_in_clone
    says, copies."""

    def clone(relative):
        here, there = os.path.join(source, relative), os.path.join(target, relative)
        os.mkdir(there)
        for entry in os.scandir(here):
            path = os.path.join(relative, entry.name)
            if entry.is_symlink():
                os.symlink(os.readlink(entry.path), os.path.join(target, path))
            elif entry.is_dir():
                clone(path)
            elif copied_in_clone(path):
                shutil.copy(entry.path, os.path.join(target, path))
            else:
                os.link(entry.path, os.path.join(target, path))
        shutil.copystat(here, there)

    clone("")


def prefix_user(prefix):
    """The prefix user's name, as Wine named the profile folder."""
    return next((name for name in _names(os.path.join(prefix, "drive_c", "users")) if name != "Public"), None)


def _names(folder):
    """A folder's names as the shell's * gives them: sorted, no dot names."""
    return sorted(name for name in os.listdir(folder) if not name.startswith("."))


def main(arguments):
    command, operands = (arguments[0], arguments[1:]) if arguments else ("", [])
    # How many operands each command takes (reg-add: any).
    counts = {"environment": 1, "make-prefix": 1, "clone-prefix": 2, "start-xvfb": 1, "stop-xvfb": 1,
              "stop-wineserver": 0, "reg-add": len(operands), "prefix-user": 1}
    if counts.get(command) != len(operands):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 64
    if command == "environment":
        print("\n".join(shell_lines(operands[0])))
    elif command == "make-prefix":
        make_prefix(operands[0], os.environ)
    elif command == "clone-prefix":
        clone_prefix(*operands)
    elif command == "start-xvfb":
        # The server outlives this command; stop-xvfb ends it.
        try:
            server = Xvfb(operands[0])
        except (OSError, RuntimeError) as error:
            print("start-xvfb: %s" % error, file=sys.stderr)
            return 1
        print(server.display, server.pid)
    elif command == "stop-xvfb":
        stop_process(int(operands[0]))
    elif command == "stop-wineserver":
        stop_wineserver()
    elif command == "reg-add":
        reg_add(None, *operands)
    elif command == "prefix-user":
        user = prefix_user(operands[0])
        if user is None:
            return 1
        print(user)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
