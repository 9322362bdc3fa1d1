"""Wine machines for the harness: a clone of a base prefix with its own Xvfb
display and wineserver, and the scenarios program run there with its requests
for real keys, clicks and screenshots answered. The prefix itself is made by
scripts/lib/wine_machine.sh, which the screenshot and the benchmark share."""

import os
import queue
import subprocess
import threading
import time

from machine import host_path, make_link

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_MACHINE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "scripts", "lib", "wine_machine.sh"))


def wine_machine(function, *arguments, env=None):
    """Runs one function of scripts/lib/wine_machine.sh."""
    subprocess.run(["bash", "-c", 'source "$1"; shift; "$@"', "-", WINE_MACHINE, function] +
                   list(arguments), check=True, env=env)


def windows_path_of(path):
    """Z:\\... for a host path, the way Wine names the host's root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineMachine:
    """A clone of the base prefix with its own display of the given size and a
    persistent wineserver, ended by close()."""

    def __init__(self, base_prefix, folder, screen="1024x768", bits=32):
        self.folder = folder
        self.prefix = os.path.join(folder, "prefix")
        self.drive = os.path.join(self.prefix, "drive_c")
        os.makedirs(folder, exist_ok=True)
        wine_machine("clone_prefix", base_prefix, self.prefix)
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen + "x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            display = numbers.readline().strip()
        self.env = dict(os.environ, WINEPREFIX=self.prefix, DISPLAY=":" + display,
                        WINEARCH="win%d" % bits)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)

    def restart_wineserver(self):
        """A setting that Wine reads once per wineserver (the dpi) takes effect."""
        self.stop_wineserver()
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)

    def stop_wineserver(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)

    def reg_add(self, *arguments):
        subprocess.run(["wine", "reg", "add"] + list(arguments) + ["/f"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        self.stop_wineserver()
        self.xvfb.terminate()
        self.xvfb.wait()

    def serve(self, arguments, env=None, timeout=180, stderr=None, shot=None):
        """Runs a Wine program that may ask for real input ("ask key ...",
        "ask click X Y", "ask shot X Y W H"), answers each, and gives its
        other output lines and its exit status."""
        process = subprocess.Popen(["wine"] + arguments, env=env or self.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=stderr or subprocess.DEVNULL)
        lines = queue.Queue()

        def read():
            for raw in process.stdout:
                lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
            lines.put(None)

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        output = []
        deadline = time.time() + timeout
        ended_at = None
        while True:
            try:
                line = lines.get(timeout=0.5)
            except queue.Empty:
                # The program it started may hold the pipe after it ended, so
                # no end of file comes: a second of quiet after its end is the end.
                if process.poll() is not None:
                    ended_at = ended_at or time.time()
                    if time.time() - ended_at > 1:
                        break
                if time.time() > deadline:
                    process.kill()
                    output.append("FAIL timeout: no end after %d s" % timeout)
                    break
                continue
            if line is None:
                break
            if line.startswith("ask "):
                try:
                    self._answer(line[4:], shot)
                    answer = b"done\n"
                except (OSError, ValueError, IndexError) as error:
                    output.append("note runner: %s not done (%r)" % (line, error))
                    answer = b"failed\n"
                process.stdin.write(answer)
                process.stdin.flush()
            else:
                output.append(line)
        status = process.wait()
        return output, status

    def _pointer(self):
        """Where the pointer is on this display, as ("x", "y"); None when unknown."""
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        fields = dict(line.split("=", 1) for line in where.stdout.decode().split() if "=" in line)
        return (fields["X"], fields["Y"]) if where.returncode == 0 and "X" in fields and "Y" in fields else None

    def _answer(self, request, shot):
        kind, _, rest = request.partition(" ")
        if kind == "key":
            subprocess.run(["xdotool", "key", "--delay", "40"] + rest.split(), env=self.env)
            time.sleep(0.1)
        elif kind == "click":
            x, y = rest.split()
            # A move with --sync waits for the pointer to arrive, and to where
            # it already is that is a wait for nothing (about 15 s): click there.
            move = [] if self._pointer() == (x, y) else ["mousemove", "--sync", x, y]
            subprocess.run(["xdotool"] + move + ["click", "1"], env=self.env)
            time.sleep(0.1)
        elif kind == "link":
            path, _, target = rest.partition("|")
            make_link(self.prefix, path, target)
        elif kind == "unlink" and os.path.islink(host_path(self.prefix, rest)):
            os.unlink(host_path(self.prefix, rest))
        elif kind == "shot" and shot:
            x, y, w, h = rest.split()
            subprocess.run(["import", "-window", "root", "-crop", "%sx%s+%s+%s" % (w, h, x, y), "+repage",
                            shot], env=self.env)
