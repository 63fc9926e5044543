"""The harness's own waits, against small shell commands that stand in for a
program that misbehaves: every wait ends as soon as the program has ended,
however long its timeout, and fails with what it waited for, what had come
and how the program ended. A program that stops early must fail the suite at
once, not after a timeout per test.
"""

import os
import signal
import time
import unittest
from unittest import mock

import harness

# Far longer than any of these waits may take: a wait that runs into it has
# missed the end of the program. A wait that is meant to run into its timeout
# gets a short one, and so does the harness's grace for a stream that stays
# open after the program's end: what they check is that the wait ends there,
# whatever the length.
LONG = 90
SHORT = 0.2
# How long a wait may take past the event that ends it, on a loaded machine.
PROMPT = 30


def stand_in(script):
    return ["sh", "-c", script]


# The end of a stand-in that has written all it will and runs on. A wait that
# is to run out first waits for its word on standard error, so that what the
# stand-in wrote before is in the pipe however slowly it started.
RUNS_ON = "echo running >&2; exec sleep 60"


def running(session):
    session.stderr.expect(b"running\n", LONG)


class WaitsEndWithTheProgram(unittest.TestCase):
    def failure(self, wait):
        """The message of the failure that `wait` ends in, and its time."""
        started = time.monotonic()
        with self.assertRaises(AssertionError) as raised:
            wait()
        return str(raised.exception), time.monotonic() - started

    def test_a_failing_wait_says_what_it_waited_for_and_what_came(self):
        # name, stand-in program, the wait (on a Session), its timeout, what
        # its failure must name
        cases = [
            ("the program exits before the awaited text", "printf Enter; echo oops >&2; exit 3",
             lambda session: session.expect(b"Enter number", LONG), LONG,
             ["b'Enter number'", "got b'Enter'", "exited with status 3", "oops"]),
            ("a signal ends the program before the awaited text", "printf Enter; kill -KILL $$",
             lambda session: session.expect(b"Enter number", LONG), LONG,
             ["b'Enter number'", "got b'Enter'", "was ended by SIGKILL"]),
            ("other text comes while the program runs on", "printf 'Enter X'; exec sleep 60",
             lambda session: session.expect(b"Enter number", LONG), LONG,
             ["b'Enter number'", "got b'Enter X'", "still running"]),
            ("nothing more comes while the program runs on", "printf Enter; " + RUNS_ON,
             lambda session: (running(session), session.expect(b"Enter number", SHORT)), SHORT,
             [f"waited {SHORT} s", "b'Enter number'", "got b'Enter'", "still running"]),
            ("the end of the output does not come", "printf Enter; " + RUNS_ON,
             lambda session: (running(session), session.stdout.rest(SHORT)), SHORT,
             [f"waited {SHORT} s", "the end of the stream", "got b'Enter'", "still running"]),
            ("the program does not end", "exec sleep 60",
             lambda session: session.wait(SHORT), SHORT, [f"did not end within {SHORT} s", "still running"]),
            ("the program has closed its standard input", "exec 0<&-; printf Enter; exec sleep 60",
             lambda session: (session.expect(b"Enter"), session.send(b"1\n")), LONG,
             ["could not send b'1\\n'", "Broken pipe", "still running"]),
        ]
        for name, script, wait, timeout, named in cases:
            with (self.subTest(name), mock.patch.object(harness, "SETTLE_SECONDS", SHORT),
                  harness.Session(self, stand_in(script)) as session):
                message, seconds = self.failure(lambda: wait(session))
                for text in named:
                    self.assertIn(text, message)
                self.assertLess(seconds, (timeout if timeout == SHORT else 0) + PROMPT)

    def test_output_held_open_after_the_end_fails_the_wait(self):
        # A process of the program's own keeps standard output open after the
        # program has ended; the wait must not wait for that one.
        script = "sleep 60 2>&- & echo $! >&2; printf Enter"
        with mock.patch.object(harness, "DRAIN_SECONDS", SHORT), harness.Session(self, stand_in(script)) as session:
            holder = int(session.stderr.rest(LONG))
            try:
                message, seconds = self.failure(lambda: session.expect(b"Enter number", LONG))
            finally:
                os.kill(holder, signal.SIGKILL)
            self.assertIn("stayed open after the program ended", message)
            self.assertIn("got b'Enter'", message)
            self.assertLess(seconds, SHORT + PROMPT)

    def test_a_wait_that_runs_out_the_platform_timeout_stops_its_module(self):
        # A test of another module, so that this one goes on; the wait with
        # its own timeout stands for a test that watches a wait run out.
        other_module = type("StandIn", (unittest.TestCase,), {"__module__": "stand_in_module", "runTest": None})()
        with mock.patch.dict(harness.ran_out, clear=True):
            with mock.patch.object(harness, "WAIT_TIMEOUT", SHORT):
                with harness.Session(other_module, stand_in("exec sleep 60")) as session:
                    self.failure(lambda: session.expect(b"Enter", SHORT))
                with harness.Session(other_module, stand_in("exec sleep 60")) as session:
                    first, _ = self.failure(lambda: session.expect(b"Enter"))
                message, seconds = self.failure(lambda: harness.Session(other_module, stand_in("printf Enter")))
            self.assertIn("not started", message)
            self.assertIn(first, message)
            self.assertLess(seconds, PROMPT)
            # This module goes on, with the platform's timeout, which a slow
            # start must not run out.
            with harness.Session(self, stand_in("printf Enter")) as session:
                session.expect(b"Enter")

    def test_a_whole_run_past_its_timeout_fails_with_what_came(self):
        started = time.monotonic()
        with self.assertRaises(AssertionError) as raised:
            harness.run(command=stand_in("printf partial; echo oops >&2; exec sleep 60"), timeout=SHORT)
        message = str(raised.exception)
        self.assertIn(f"did not end within {SHORT} s", message)
        self.assertIn("b'partial'", message)
        self.assertIn("b'oops\\n'", message)
        self.assertLess(time.monotonic() - started, SHORT + PROMPT)


if __name__ == "__main__":
    unittest.main()
