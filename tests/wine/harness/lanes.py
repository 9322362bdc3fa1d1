"""Lanes as processes: jobs run side by side, each lane a process forked
before this one starts any thread, so that what a lane starts holds none of
the files another lane is writing, and each sends its results back."""

import multiprocessing
import multiprocessing.connection
import sys
import threading


def run_in_lanes(count, jobs, open_lane, run_job):
    """Runs run_job(lane, job) for each job of jobs (a list) on count lanes,
    each a process with its own lane = open_lane(number) (closed by its
    close() when not None), taking the next job not yet taken. Yields, as
    they come, ("job", job, result) and ("lane", number, why) for a lane that
    broke (its open_lane or a run_job raised, or it ended early)."""
    if threading.active_count() != 1:
        # A fork copies every file another thread has open, until the child's exec.
        raise RuntimeError("lanes are forked before any thread starts (%d threads run)" % threading.active_count())
    context = multiprocessing.get_context("fork")
    taken = context.Value("q", 0)
    lanes = {}
    for number in range(min(count, len(jobs))):
        receiver, sender = context.Pipe(duplex=False)
        process = context.Process(target=_lane, args=(number, jobs, taken, open_lane, run_job, sender),
                                  name="lane-%02d" % number)
        sys.stdout.flush()
        sys.stderr.flush()
        process.start()
        sender.close()
        lanes[receiver] = (number, process)
    broken = set()
    while lanes:
        for receiver in multiprocessing.connection.wait(list(lanes)):
            number, process = lanes[receiver]
            try:
                message = receiver.recv()
            except EOFError:
                del lanes[receiver]
                receiver.close()
                process.join()
                if process.exitcode != 0 and number not in broken:
                    yield ("lane", number, "ended with status %d" % process.exitcode)
                continue
            if message[0] == "lane":
                broken.add(number)
            yield message


def _lane(number, jobs, taken, open_lane, run_job, sender):
    lane = None
    try:
        lane = open_lane(number)
        while True:
            with taken.get_lock():
                index = taken.value
                taken.value += 1
            if index >= len(jobs):
                break
            sender.send(("job", jobs[index], run_job(lane, jobs[index])))
    except Exception as error:  # a lane that breaks is a failure of the run, told to the parent
        sender.send(("lane", number, repr(error)))
    finally:
        try:
            if lane is not None:
                lane.close()
        finally:
            sender.close()
