"""Wine machines for the harness: a clone of a base prefix with its own Xvfb
display and wineserver (set up by wine_machine.py, which the benchmark calls
too), and the scenarios program run there with its requests for real keys,
clicks and screenshots answered."""

import os
import select
import subprocess
import time

import tap
import wine_machine
from machine import host_path, make_link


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
        wine_machine.clone_prefix(base_prefix, self.prefix)
        self.xvfb = wine_machine.Xvfb(screen)
        self.env = wine_machine.wine_environment(self.prefix, self.xvfb.display, bits)
        wine_machine.start_wineserver(self.env)

    def restart_wineserver(self):
        """A setting that Wine reads once per wineserver (the dpi) takes effect."""
        self.stop_wineserver()
        wine_machine.start_wineserver(self.env)

    def stop_wineserver(self):
        wine_machine.stop_wineserver(self.env)

    def reg_add(self, *arguments):
        wine_machine.reg_add(self.env, *arguments)

    def close(self):
        self.stop_wineserver()
        self.xvfb.stop()

    def serve(self, arguments, env=None, timeout=180, stderr=None, shot=None):
        """Runs a Wine program that may ask for real input ("ask key ...",
        "ask click X Y", "ask shot X Y W H"), answers each, and gives its
        other output lines and its exit status."""
        process = subprocess.Popen(["wine"] + arguments, env=env or self.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=stderr or subprocess.DEVNULL)
        output = []

        def take(raw):
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            if not line.startswith("ask "):
                output.append(line)
                return
            try:
                self._answer(line[4:], shot)
                answer = b"done\n"
            except (OSError, ValueError, IndexError) as error:
                output.append(tap.note_line("runner: %s not done (%r)" % (line, error)))
                answer = b"failed\n"
            process.stdin.write(answer)
            process.stdin.flush()

        # Read here, in the one thread, so that what this process starts is
        # started by the thread that writes the files.
        stream = process.stdout.fileno()
        pending = b""
        deadline = time.time() + timeout
        ended_at = None
        while True:
            ready, _, _ = select.select([stream], [], [], 0.5)
            if not ready:
                # The program it started may hold the pipe after it ended, so
                # no end of file comes: a second of quiet after its end is the end.
                if process.poll() is not None:
                    ended_at = ended_at or time.time()
                    if time.time() - ended_at > 1:
                        break
                if time.time() > deadline:
                    process.kill()
                    output.append(tap.check_line(False, "timeout: no end after %d s" % timeout))
                    break
                continue
            chunk = os.read(stream, 65536)
            if not chunk:
                break
            *lines, pending = (pending + chunk).split(b"\n")
            for raw in lines:
                take(raw)
        if pending:
            take(pending)
        status = process.wait()
        process.stdout.close()
        process.stdin.close()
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
