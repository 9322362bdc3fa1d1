"""Tests of the Wine machine's set-up without Wine: which files a clone copies
and which it links, the profile's links made real folders, the prefix user,
the run's prefix cache and its lock, the environment as shell lines, and an
X server's start read from -displayfd (with a stand-in server).

  python3 -B tests/wine/harness/wine_machine_test.py
"""

import fcntl
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import wine_machine  # noqa: E402


def write(path, text="text", mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)
    if mode is not None:
        os.chmod(path, mode)


class Folder(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.root = scratch.name


# [name, path below the prefix, copied]: Wine writes the registry files and
# the settings files near the top; the rest is never written and is linked.
CLONE_ROWS = [
    ["the machine's registry", "system.reg", True],
    ["the user's registry", "user.reg", True],
    ["the user-default registry", "userdef.reg", True],
    ["a settings file two down", os.path.join("drive_c", "windows", "win.ini"), True],
    ["a settings file three down", os.path.join("drive_c", "windows", "system32", "deep.ini"), False],
    ["a program", os.path.join("drive_c", "windows", "system32", "kernel32.dll"), False],
    ["a name that only holds .reg", "system.reg.old", False],
    ["a font", os.path.join("drive_c", "windows", "Fonts", "marlett.ttf"), False],
]


class Clone(Folder):
    def test_which_files_a_clone_copies(self):
        for name, path, copied in CLONE_ROWS:
            with self.subTest(name, path=path):
                self.assertEqual(wine_machine.copied_in_clone(path), copied)

    def test_a_clone_copies_and_links_as_told_keeps_links_and_folder_modes(self):
        source, target = os.path.join(self.root, "base"), os.path.join(self.root, "clone")
        for _, path, _ in CLONE_ROWS:
            write(os.path.join(source, path), "base " + path)
        os.makedirs(os.path.join(source, "dosdevices"))
        os.symlink("../drive_c", os.path.join(source, "dosdevices", "c:"))
        os.symlink("/", os.path.join(source, "dosdevices", "z:"))
        os.makedirs(os.path.join(source, "drive_c", "users", "tester", "Desktop"))
        os.chmod(os.path.join(source, "drive_c", "users"), 0o750)
        wine_machine.clone_prefix(source, target)
        for name, path, copied in CLONE_ROWS:
            with self.subTest(name, path=path):
                same = os.path.samefile(os.path.join(source, path), os.path.join(target, path))
                self.assertEqual(same, not copied)
                with open(os.path.join(target, path)) as cloned:
                    self.assertEqual(cloned.read(), "base " + path)
        # A link stays a link (z: leads to the host's root: followed, the clone would be the whole disk).
        for name, link in [("c:", "../drive_c"), ("z:", "/")]:
            self.assertEqual(os.readlink(os.path.join(target, "dosdevices", name)), link)
        self.assertTrue(os.path.isdir(os.path.join(target, "drive_c", "users", "tester", "Desktop")))
        self.assertEqual(os.stat(os.path.join(target, "drive_c", "users")).st_mode & 0o777, 0o750)
        # What Wine writes in the clone leaves the base as it was.
        write(os.path.join(target, "user.reg"), "the clone's")
        with open(os.path.join(source, "user.reg")) as base:
            self.assertEqual(base.read(), "base user.reg")


class Profile(Folder):
    def test_the_profiles_links_become_empty_real_folders(self):
        prefix = os.path.join(self.root, "prefix")
        home = os.path.join(self.root, "home", "Desktop")
        write(os.path.join(home, "keep.txt"))
        users = os.path.join(prefix, "drive_c", "users")
        write(os.path.join(users, "tester", "Documents", "mine.txt"))
        for user, name in [("tester", "Desktop"), ("Public", "Music")]:
            os.makedirs(os.path.join(users, user), exist_ok=True)
            os.symlink(home, os.path.join(users, user, name))
        wine_machine.replace_profile_links(prefix)
        for user, name in [("tester", "Desktop"), ("Public", "Music")]:
            with self.subTest(user=user, name=name):
                path = os.path.join(users, user, name)
                self.assertFalse(os.path.islink(path))
                self.assertEqual(os.listdir(path), [])
        self.assertEqual(os.listdir(home), ["keep.txt"])
        self.assertEqual(os.listdir(os.path.join(users, "tester", "Documents")), ["mine.txt"])

    def test_the_prefix_user_is_the_first_profile_but_public(self):
        rows = [["one user", ["Public", "tester"], "tester"], ["the first by name", ["bob", "Public", "alice"], "alice"],
                ["only Public", ["Public"], None], ["a dot name is no user", [".cache", "Public", "x"], "x"]]
        for number, (name, folders, user) in enumerate(rows):
            with self.subTest(name):
                prefix = os.path.join(self.root, "prefix%d" % number)
                for folder in folders:
                    os.makedirs(os.path.join(prefix, "drive_c", "users", folder))
                self.assertEqual(wine_machine.prefix_user(prefix), user)


class Cache(Folder):
    def fresh(self, prefix, env):
        """A stand-in prefix maker: the lock must be held while it works."""
        lock = os.path.join(os.path.dirname(prefix), os.path.basename(prefix) + ".lock")
        if os.path.dirname(prefix) == self.cache:
            with open(lock) as other:
                with self.assertRaises(BlockingIOError):
                    fcntl.flock(other, fcntl.LOCK_EX | fcntl.LOCK_NB)
        self.made.append((prefix, env.get("WINEARCH")))
        write(os.path.join(prefix, "system.reg"), "made for " + prefix)
        write(os.path.join(prefix, "drive_c", "windows", "system32", "kernel32.dll"))

    def setUp(self):
        super().setUp()
        self.cache = os.path.join(self.root, "prefixes")
        os.makedirs(self.cache)
        self.made = []

    def test_each_kind_is_made_once_under_its_lock_and_cloned(self):
        for number, arch in enumerate(["win32", "win64", "win32", "win64", None]):
            env = {wine_machine.CACHE_VARIABLE: self.cache}
            if arch:
                env["WINEARCH"] = arch
            wine_machine.make_prefix(os.path.join(self.root, "run%d" % number, "prefix"), env, fresh=self.fresh)
        self.assertEqual(self.made, [(os.path.join(self.cache, "win32"), "win32"),
                                     (os.path.join(self.cache, "win64"), "win64")])
        for number, arch in enumerate(["win32", "win64", "win32", "win64", "win32"]):
            with self.subTest(number=number, arch=arch):
                kernel = os.path.join("drive_c", "windows", "system32", "kernel32.dll")
                prefix = os.path.join(self.root, "run%d" % number, "prefix")
                self.assertTrue(os.path.samefile(os.path.join(prefix, kernel), os.path.join(self.cache, arch, kernel)))
                with open(os.path.join(prefix, "system.reg")) as registry:
                    self.assertEqual(registry.read(), "made for " + os.path.join(self.cache, arch))

    def test_without_a_cache_the_prefix_is_made_where_asked(self):
        prefix = os.path.join(self.root, "prefix")
        wine_machine.make_prefix(prefix, {"WINEARCH": "win64"}, fresh=self.fresh)
        self.assertEqual(self.made, [(prefix, "win64")])
        self.assertEqual(os.listdir(self.cache), [])


class Environment(Folder):
    def test_the_shell_lines_set_the_same_environment_for_any_scratch_name(self):
        scratch = os.path.join(self.root, "a scratch 'with' $(quotes) and \"more\"")
        os.makedirs(scratch)
        names = sorted(wine_machine.settings(scratch)) + list(wine_machine.UNSET)
        script = 'eval "$(python3 -B "$1" environment "$2")"; shift 2; for n in "$@"; do echo "$n=${!n-unset}"; done'
        env = dict(os.environ, WINESERVER="/elsewhere/wineserver", WINELOADER="/elsewhere/wine")
        shown = subprocess.run(["bash", "-c", script, "-", os.path.join(HERE, "wine_machine.py"), scratch] + names,
                               env=env, stdout=subprocess.PIPE, check=True).stdout.decode().splitlines()
        expected = dict(wine_machine.settings(scratch), WINESERVER="unset", WINELOADER="unset")
        self.assertEqual(shown, ["%s=%s" % (name, expected[name]) for name in names])
        self.assertTrue(expected["HOME"].startswith(scratch + os.sep))
        self.assertTrue(expected["TMPDIR"].startswith(scratch + os.sep))
        for name in ("HOME", "TMPDIR"):
            self.assertTrue(os.path.isdir(expected[name]), name)


# Stand-ins for Xvfb: one that writes its display number where -displayfd
# says and serves until ended, one that ends without a number.
SERVING = """#!%s
import os, signal, sys
fd = int(sys.argv[sys.argv.index("-displayfd") + 1])
os.write(fd, b"17\\n")
os.close(fd)
signal.pause()
"""
FAILING = """#!%s
import sys
sys.exit(1)
"""


class Display(Folder):
    def stand_in(self, text):
        path = os.path.join(self.root, "xvfb-%d" % len(os.listdir(self.root)))
        write(path, text % sys.executable, 0o755)
        return path

    def test_the_display_is_the_number_the_server_writes(self):
        server = wine_machine.Xvfb("640x480", program=self.stand_in(SERVING))
        self.addCleanup(server.stop)
        self.assertEqual(server.display, ":17")
        self.assertIsNone(server.process.poll())
        server.stop()
        self.assertEqual(server.process.returncode, -15)

    def test_a_server_that_ends_without_a_number_did_not_start(self):
        with self.assertRaisesRegex(RuntimeError, "Xvfb did not start"):
            wine_machine.Xvfb("640x480", program=self.stand_in(FAILING))


if __name__ == "__main__":
    unittest.main()
