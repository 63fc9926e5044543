"""Each question reaches the user before the program waits for the answer.

The program runs on pipes (and, on Linux, on a pseudo-terminal); the test
writes one answer at a time and, before each, reads until the question has
arrived. A question held back in a buffer never arrives, and the read fails
at its deadline instead of hanging.
"""

import os
import queue
import subprocess
import threading
import unittest

import harness
from harness import lines
from texts import BANNER, COUNT_Q, DATA_ERROR, ELEMENTS_Q, FOUND, SEARCH_Q, ended, out_of_range

# Long enough for a slow start (a Windows build under Wine); a question that
# is never written costs this much before the test fails.
DEADLINE = harness.DEFAULT_TIMEOUT

# The answers of a run with every kind of retry, each with what the program
# writes after it, before it waits again.
RETRYING_DIALOGUE = [
    ("many", DATA_ERROR + COUNT_Q),
    ("12", out_of_range("  12") + COUNT_Q),
    ("2", ELEMENTS_Q),
    ("x7", DATA_ERROR),
    ("7", ""),
    ("-3", SEARCH_Q),
    ("seven", DATA_ERROR + SEARCH_Q),
    ("-3", ended(FOUND + " 2")),
]


class Stream:
    """Collects what the program writes to one descriptor, in a thread, so a
    read can wait with a deadline on any platform."""

    def __init__(self, fd):
        self.chunks = queue.Queue()
        self.pending = b""
        self.closed = False
        threading.Thread(target=self._pump, args=(fd,), daemon=True).start()

    def _pump(self, fd):
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:  # a pseudo-terminal whose last user has gone
                chunk = b""
            self.chunks.put(chunk)
            if not chunk:
                return

    def _take(self, timeout):
        chunk = self.chunks.get(timeout=timeout)
        if chunk:
            self.pending += chunk
        else:
            self.closed = True

    def expect(self, test, expected):
        """Waits until exactly `expected` has arrived next and takes it."""
        try:
            while len(self.pending) < len(expected) and not self.closed:
                test.assertTrue(expected.startswith(self.pending), f"expected {expected!r}, got {self.pending!r}")
                self._take(DEADLINE)
        except queue.Empty:
            test.fail(f"waited {DEADLINE} s for {expected!r}; got only {self.pending!r}")
        test.assertEqual(self.pending[: len(expected)], expected)
        self.pending = self.pending[len(expected):]

    def rest(self):
        """Everything still to come, up to the end of the stream."""
        while not self.closed:
            self._take(DEADLINE)
        rest, self.pending = self.pending, b""
        return rest


class PipeSession:
    def __init__(self):
        self.process = subprocess.Popen(harness.program_command(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.stdout = Stream(self.process.stdout.fileno())
        self.stderr = Stream(self.process.stderr.fileno())

    def answer(self, text):
        self.process.stdin.write(text.encode() + b"\n")
        self.process.stdin.flush()

    def end_input(self):
        self.process.stdin.close()

    def finish(self):
        status = self.process.wait(timeout=DEADLINE)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            if not stream.closed:
                stream.close()
        return status


class PromptsOnPipesTest(unittest.TestCase):
    def setUp(self):
        self.session = PipeSession()
        self.addCleanup(self.stop)

    def stop(self):
        if self.session.process.poll() is None:
            self.session.process.kill()
        self.session.finish()

    def test_each_question_arrives_before_its_answer(self):
        session = self.session
        session.stdout.expect(self, lines(BANNER + COUNT_Q))
        for answer, reply in RETRYING_DIALOGUE:
            session.answer(answer)
            session.stdout.expect(self, lines(reply))
        self.assertEqual(session.stdout.rest(), b"")
        self.assertEqual(session.stderr.rest(), b"")
        self.assertEqual(session.finish(), 0)

    def test_end_of_input_at_the_search_question(self):
        session = self.session
        session.stdout.expect(self, lines(BANNER + COUNT_Q))
        session.answer("0")
        session.stdout.expect(self, lines(ELEMENTS_Q + SEARCH_Q))
        session.end_input()
        # Shutdown ends the question's line before the report goes out.
        self.assertEqual(session.stdout.rest(), lines("\n"))
        self.assertRegex(session.stderr.rest(), harness.report_pattern("CONSOLE.END_ERROR"))
        self.assertEqual(session.finish(), 1)


@unittest.skipUnless(harness.TARGET == "linux", "pseudo-terminals are tested on Linux only")
class PromptsOnTerminalTest(unittest.TestCase):
    """Standard input, output and error on one pseudo-terminal, as a user sees
    them. The terminal echoes each typed answer with its line end and writes
    every line feed as CR LF; the screen is compared with CR LF read as LF."""

    def setUp(self):
        import pty  # only where there are pseudo-terminals

        self.master, slave = pty.openpty()
        try:
            self.process = subprocess.Popen(harness.program_command(), stdin=slave, stdout=slave, stderr=slave,
                                            start_new_session=True)
        finally:
            # The screen reaches its end when the program's copies close.
            os.close(slave)
        self.screen = Stream(self.master)
        self.addCleanup(self.stop)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=DEADLINE)
        os.close(self.master)

    def type(self, keys):
        os.write(self.master, keys.encode())

    def expect_screen(self, text):
        self.screen.expect(self, text.replace("\n", "\r\n").encode())

    def test_each_question_arrives_before_its_answer(self):
        self.expect_screen(BANNER + COUNT_Q)
        for answer, reply in RETRYING_DIALOGUE:
            self.type(answer + "\n")
            self.expect_screen(answer + "\n" + reply)
        self.assertEqual(self.screen.rest(), b"")
        self.assertEqual(self.process.wait(timeout=DEADLINE), 0)

    def test_end_of_input_key_at_the_search_question(self):
        self.expect_screen(BANNER + COUNT_Q)
        self.type("0\n")
        self.expect_screen("0\n" + ELEMENTS_Q + SEARCH_Q)
        self.type("\x04")  # the end-of-input key at the start of a line; not echoed
        # The question's line ended by shutdown, then the report on standard error.
        self.expect_screen("\n")
        self.assertRegex(self.screen.rest().replace(b"\r\n", b"\n"), harness.report_pattern("CONSOLE.END_ERROR"))
        self.assertEqual(self.process.wait(timeout=DEADLINE), 1)

    def test_end_of_input_key_after_a_lone_cr(self):
        import termios

        # A terminal that passes CR on unchanged, so that a typed CR reaches
        # the program as a character of its own.
        attributes = termios.tcgetattr(self.master)
        attributes[0] &= ~termios.ICRNL
        termios.tcsetattr(self.master, termios.TCSANOW, attributes)
        self.expect_screen(BANNER + COUNT_Q)
        # The first end-of-input key sends "12" CR on; the second, on an empty
        # line, is the end of input, which the CR's look-ahead meets. From then
        # on nothing may wait for the keyboard: the range message, the CR
        # rejected as an answer, and the end of the run.
        self.type("12\r\x04\x04")
        self.expect_screen("12^M" + out_of_range("  12") + COUNT_Q + DATA_ERROR + COUNT_Q)  # CR echoed as ^M
        self.assertRegex(self.screen.rest().replace(b"\r\n", b"\n"), harness.report_pattern("CONSOLE.END_ERROR"))
        self.assertEqual(self.process.wait(timeout=DEADLINE), 1)


if __name__ == "__main__":
    unittest.main()
