"""Where a CR meets the end of input or the end of the run, on Linux, where
the console layer itself reads CR LF as one line end.

- An answer that a CR ends is taken at once: the program does not wait for
  the character after the CR.

- The end of input, once a read has returned it, stays the end of input: the
  program never asks standard input again after it.
- When the run ends, a regular file shared with the next process is left at
  the first character the program did not use, whatever CR the layer had read
  past on the way.
"""

import os
import re
import tempfile
import unittest

import harness
from harness import lines
from texts import BANNER, COUNT_Q, ELEMENTS_Q, NOT_FOUND, SEARCH_Q, ended

# What the C library returns at the end of input on a regular file.
ZERO_READ = re.compile(r"^read\(0, \"\", \d+\)\s+= 0$", re.MULTILINE)


def shared_file_run(stdin_bytes):
    """Runs the program with standard input on a regular file, then reads
    the rest from the same open file, as `(search_driver; cat) < file` would.
    Returns the exit status and that rest."""
    result = harness.run(stdin_bytes, "file")
    return result.status, result.unread


@unittest.skipUnless(harness.TARGET == "linux", "the C run time translates CR LF itself on Windows")
class AnswerEndedByCrTest(unittest.TestCase):
    def test_is_taken_without_waiting_for_the_next_character(self):
        # Standard input stays open, and nothing follows the CR.
        session = harness.Session(self)
        session.send(b"0\n5\r")
        session.expect(lines(BANNER + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)))
        self.assertEqual(session.wait(), 0)


@unittest.skipUnless(harness.TARGET == "linux", "the C run time translates CR LF itself on Windows")
class UnreadRestTest(unittest.TestCase):
    # (name, standard input, exit status, what the next reader of the file gets)
    CASES = [
        ("LF after the last answer", b"0\n5\nREST", 0, b"\nREST"),
        ("CR LF after the last answer", b"0\n5\r\nREST", 0, b"\r\nREST"),
        ("a lone CR after the last answer", b"0\n5\rREST", 0, b"\rREST"),
        ("CR CR LF after the last answer", b"0\n5\r\r\nREST", 0, b"\r\r\nREST"),
        ("CR LF lines throughout", b"1\r\n4\r\n4\r\nREST\r\n", 0, b"\r\nREST\r\n"),
        # The run ends by the end of input: nothing is left, nothing is lost.
        ("end of input behind a CR", b"0\n5\r", 0, b"\r"),
        ("end of input at the count", b"12\r", 1, b""),
    ]

    def test_the_next_reader_starts_at_the_first_unused_character(self):
        for name, stdin_bytes, status, rest in self.CASES:
            with self.subTest(name):
                self.assertEqual(shared_file_run(stdin_bytes), (status, rest))


@unittest.skipUnless(harness.TARGET == "linux", "needs strace")
@unittest.skipIf(harness.has_launcher(), "the launcher's own reads would mix with the program's")
@harness.needs_tool("strace")
class EndOfInputStaysTest(unittest.TestCase):
    def zero_reads(self, stdin_bytes):
        with tempfile.TemporaryDirectory() as work:
            trace = os.path.join(work, "trace")
            command = ["strace", "-qq", "-o", trace, "-e", "trace=read"] + harness.program_command()
            result = harness.run(stdin_bytes, "file", command=command, env=harness.without_leak_check(dict(os.environ)))
            self.assertEqual(result.status, 1)
            self.assertRegex(result.stderr, harness.report_pattern("CONSOLE.END_ERROR"))
            with open(trace, encoding="latin-1") as lines:
                return len(ZERO_READ.findall(lines.read()))

    def test_standard_input_is_read_once_at_its_end(self):
        # "12x": the run after the count is a rejected answer and its discard;
        # "12" CR the same, with the CR's look-ahead meeting the end.
        for stdin_bytes in (b"12x", b"12\r", b"12\r\r", b"\r", b"-\r"):
            with self.subTest(stdin=stdin_bytes):
                self.assertEqual(self.zero_reads(stdin_bytes), 1)


if __name__ == "__main__":
    unittest.main()
