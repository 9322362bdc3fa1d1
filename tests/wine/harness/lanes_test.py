"""Tests of the lanes: every job runs once, in a lane's own process with that
lane's own set-up, its result sent back; a lane that breaks, or ends early,
is told, and the other lanes take the jobs left.

  python3 -B tests/wine/harness/lanes_test.py
"""

import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from lanes import run_in_lanes  # noqa: E402

JOBS = list(range(24))


class Lane:
    def __init__(self, number):
        self.number = number
        self.pid = os.getpid()

    def close(self):
        pass


def run_job(lane, job):
    return {"lane": lane.number, "pid": os.getpid(), "opened in": lane.pid, "threads": threading.active_count(),
            "twice": job * 2}


def results_of(messages):
    messages = list(messages)
    jobs = {what: result for kind, what, result in messages if kind == "job"}
    lanes = [(what, result) for kind, what, result in messages if kind == "lane"]
    return jobs, lanes


class Lanes(unittest.TestCase):
    def test_each_job_runs_once_in_a_lane_process_of_its_own(self):
        messages = list(run_in_lanes(4, JOBS, Lane, run_job))
        jobs, lanes = results_of(messages)
        self.assertEqual(lanes, [])
        self.assertEqual(sorted(what for _, what, _ in messages), JOBS)
        self.assertEqual({job: result["twice"] for job, result in jobs.items()}, {job: job * 2 for job in JOBS})
        pids = set(result["pid"] for result in jobs.values())
        self.assertNotIn(os.getpid(), pids)
        self.assertLessEqual(len(pids), 4)
        for job, result in jobs.items():
            with self.subTest(job=job):
                self.assertEqual(result["opened in"], result["pid"])
                self.assertEqual(result["threads"], 1)

    def test_no_more_lanes_than_jobs(self):
        opened = list(run_in_lanes(8, [1, 2], Lane, lambda lane, job: lane.number))
        self.assertEqual(sorted(what for _, what, _ in opened), [1, 2])
        self.assertTrue(all(result in (0, 1) for _, _, result in opened))

    def test_a_lane_that_cannot_be_set_up_is_told_and_the_others_run_every_job(self):
        def open_lane(number):
            if number == 1:
                raise RuntimeError("Xvfb did not start")
            return Lane(number)

        jobs, lanes = results_of(run_in_lanes(3, JOBS, open_lane, run_job))
        self.assertEqual(lanes, [(1, "RuntimeError('Xvfb did not start')")])
        self.assertEqual(sorted(jobs), JOBS)
        self.assertNotIn(1, set(result["lane"] for result in jobs.values()))

    def test_a_lane_that_ends_early_is_told_and_the_others_run_the_jobs_left(self):
        def ending(lane, job):
            if job == 5:
                os._exit(3)
            return run_job(lane, job)

        jobs, lanes = results_of(run_in_lanes(3, JOBS, Lane, ending))
        self.assertEqual(len(lanes), 1)
        self.assertEqual(lanes[0][1], "ended with status 3")
        self.assertEqual(sorted(jobs), [job for job in JOBS if job != 5])

    def test_no_lane_is_forked_while_another_thread_runs(self):
        let_go = threading.Event()
        waiting = threading.Thread(target=let_go.wait)
        waiting.start()
        try:
            with self.assertRaisesRegex(RuntimeError, "before any thread starts"):
                list(run_in_lanes(2, JOBS, Lane, run_job))
        finally:
            let_go.set()
            waiting.join()


if __name__ == "__main__":
    unittest.main()
