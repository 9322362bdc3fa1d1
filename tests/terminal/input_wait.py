"""Where a running program waits, read from /proc: the terminal tests hold
their next step until the program is known to be at that wait, instead of
sleeping for a time. Each wait polls /proc every millisecond for up to 10 s.

  input_wait.py key-wait PID AFTER MS [MARK]
                                        PID has read more than AFTER bytes in all
                                        (rchar of /proc/PID/io), nothing unread
                                        is left on its standard input, and it
                                        sleeps in a poll of one descriptor
                                        limited to MS milliseconds; then MARK,
                                        where given, becomes the terminal's
                                        title through PID's standard output,
                                        behind all PID wrote there
  input_wait.py stdin-wait PID          PID sleeps in a read of standard input or
                                        a poll with no time limit, nothing unread
  input_wait.py lock-wait PID NAME      PID sleeps in a pause with a file whose
                                        name ends in NAME open

Status 0 when the wait is met, 1 when PID has ended, 2 when 10 s went by, 3
on bad use or when /proc may not be read (/proc/PID/syscall needs the right
to trace PID).
"""

import array
import fcntl
import os
import sys
import termios
import time

# System call numbers of x86-64, the only machine these tests run on.
READ, POLL, NANOSLEEP, PPOLL, CLOCK_NANOSLEEP = 0, 7, 35, 271, 230
NO_LIMIT = (0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF)  # a poll's -1 in a register
DEADLINE_SECONDS = 10


class Ended(Exception):
    pass


class Refused(Exception):
    pass


def _read(path):
    try:
        with open(path, encoding="ascii", errors="replace") as text:
            return text.read()
    except (FileNotFoundError, ProcessLookupError) as error:
        raise Ended() from error
    except PermissionError as error:
        raise Refused(path) from error


def bytes_read(pid):
    for line in _read(f"/proc/{pid}/io").splitlines():
        name, _, value = line.partition(":")
        if name == "rchar":
            return int(value)
    raise Ended()


def blocked_call(pid):
    """The system call and its arguments PID sleeps in, or None."""
    state = _read(f"/proc/{pid}/stat").rpartition(")")[2].split()[0]
    if state == "Z":
        raise Ended()
    fields = _read(f"/proc/{pid}/syscall").split()
    if state != "S" or len(fields) < 4 or fields[0] in ("running", "-1"):
        return None
    return [int(field, 0) for field in fields[:7]]


def unread_input(pid):
    """Bytes waiting on PID's standard input; None when that can't be asked."""
    try:
        fd = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    except FileNotFoundError as error:
        raise Ended() from error
    except OSError:
        return None
    try:
        count = array.array("i", [0])
        fcntl.ioctl(fd, termios.FIONREAD, count, True)
        return count[0]
    except OSError:
        return None
    finally:
        os.close(fd)


# Asked in this order, so that the wait seen is one entered after the bytes
# were read: the program has acted on them when it waits again. A key's bytes
# reach the terminal in one write, so none of them comes after the look.
def key_wait(pid, after, limit_ms):
    if bytes_read(pid) <= after or unread_input(pid) != 0:
        return False
    call = blocked_call(pid)
    return call is not None and call[0] == POLL and call[2] == 1 and call[3] == limit_ms


def stdin_wait(pid):
    if unread_input(pid) != 0:
        return False
    call = blocked_call(pid)
    if call is None:
        return False
    reading = call[0] == READ and call[1] == 0
    polling = (call[0] == POLL and call[3] in NO_LIMIT) or (call[0] == PPOLL and call[3] == 0)
    return reading or polling


def has_open(pid, name):
    folder = f"/proc/{pid}/fd"
    try:
        entries = os.listdir(folder)
    except FileNotFoundError as error:
        raise Ended() from error
    for entry in entries:
        try:
            if os.readlink(os.path.join(folder, entry)).endswith(name):
                return True
        except OSError:
            continue
    return False


def lock_wait(pid, name):
    call = blocked_call(pid)
    return call is not None and call[0] in (NANOSLEEP, CLOCK_NANOSLEEP) and has_open(pid, name)


def until(condition):
    deadline = time.monotonic() + DEADLINE_SECONDS
    try:
        while not condition():
            if time.monotonic() > deadline:
                print(f"input_wait: not met within {DEADLINE_SECONDS} s", file=sys.stderr)
                return 2
            time.sleep(0.001)
    except Ended:
        return 1
    except Refused as refused:
        print(f"input_wait: may not read {refused}", file=sys.stderr)
        return 3
    return 0


def mark(pid, text):
    # OSC 2 moves no cursor and draws nothing: the terminal only takes the
    # title, after every byte written to the same terminal before it.
    try:
        with open(f"/proc/{pid}/fd/1", "wb", buffering=0) as terminal:
            terminal.write(b"\033]2;" + text.encode("ascii") + b"\033\\")
    except OSError:
        return 1
    return 0


def main(args):
    try:
        return run(args)
    except ValueError:
        print("input_wait: PID, AFTER and MS are whole numbers", file=sys.stderr)
        return 3


def run(args):
    if os.uname().machine != "x86_64":
        print("input_wait: knows the system call numbers of x86-64 only", file=sys.stderr)
        return 3
    if len(args) in (4, 5) and args[0] == "key-wait":
        pid, after, limit_ms = (int(arg) for arg in args[1:4])
        status = until(lambda: key_wait(pid, after, limit_ms))
        return mark(pid, args[4]) if status == 0 and len(args) == 5 else status
    if len(args) == 2 and args[0] == "stdin-wait":
        return until(lambda: stdin_wait(int(args[1])))
    if len(args) == 3 and args[0] == "lock-wait":
        return until(lambda: lock_wait(int(args[1]), args[2]))
    print("input_wait: usage: key-wait|stdin-wait|lock-wait PID ...", file=sys.stderr)
    return 3


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
