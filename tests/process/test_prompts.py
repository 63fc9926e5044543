"""Each question reaches the user before the program waits for the answer.

The program runs on pipes (and, on Linux, on a pseudo-terminal); the test
writes one answer at a time and, before each, reads until the question has
arrived. A question held back in a buffer never arrives, and the read fails
at its deadline (harness.WAIT_TIMEOUT, long enough for a slow start on the
platform) instead of hanging; a program that has ended fails it at once.
"""

import unittest

import harness
from harness import lines
from texts import BANNER, COUNT_Q, DATA_ERROR, ELEMENTS_Q, FOUND, SEARCH_Q, ended, out_of_range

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


class PromptsOnPipesTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(self)

    def test_each_question_arrives_before_its_answer(self):
        session = self.session
        session.expect(lines(BANNER + COUNT_Q))
        for answer, reply in RETRYING_DIALOGUE:
            session.answer(answer)
            session.expect(lines(reply))
        self.assertEqual(session.stdout.rest(), b"")
        self.assertEqual(session.stderr.rest(), b"")
        self.assertEqual(session.wait(), 0)

    def test_end_of_input_at_the_search_question(self):
        session = self.session
        session.expect(lines(BANNER + COUNT_Q))
        session.answer("0")
        session.expect(lines(ELEMENTS_Q + SEARCH_Q))
        session.end_input()
        # Shutdown ends the question's line before the report goes out.
        self.assertEqual(session.stdout.rest(), lines("\n"))
        self.assertRegex(session.stderr.rest(), harness.report_pattern("CONSOLE.END_ERROR"))
        self.assertEqual(session.wait(), 1)


@unittest.skipUnless(harness.TARGET == "linux", "pseudo-terminals are tested on Linux only")
class PromptsOnTerminalTest(unittest.TestCase):
    """Standard input, output and error on one pseudo-terminal, as a user sees
    them. The terminal echoes each typed answer with its line end and writes
    every line feed as CR LF; the screen is compared with CR LF read as LF."""

    def setUp(self):
        self.session = harness.Session(self, terminal=True)

    def type(self, keys):
        self.session.send(keys.encode())

    def expect_screen(self, text):
        self.session.expect(text.replace("\n", "\r\n").encode())

    def rest_of_screen(self):
        return self.session.stdout.rest().replace(b"\r\n", b"\n")

    def test_each_question_arrives_before_its_answer(self):
        self.expect_screen(BANNER + COUNT_Q)
        for answer, reply in RETRYING_DIALOGUE:
            self.type(answer + "\n")
            self.expect_screen(answer + "\n" + reply)
        self.assertEqual(self.session.stdout.rest(), b"")
        self.assertEqual(self.session.wait(), 0)

    def test_end_of_input_key_at_the_search_question(self):
        self.expect_screen(BANNER + COUNT_Q)
        self.type("0\n")
        self.expect_screen("0\n" + ELEMENTS_Q + SEARCH_Q)
        self.type("\x04")  # the end-of-input key at the start of a line; not echoed
        # The question's line ended by shutdown, then the report on standard error.
        self.expect_screen("\n")
        self.assertRegex(self.rest_of_screen(), harness.report_pattern("CONSOLE.END_ERROR"))
        self.assertEqual(self.session.wait(), 1)

    def test_end_of_input_key_after_a_lone_cr(self):
        import termios

        # A terminal that passes CR on unchanged, so that a typed CR reaches
        # the program as a character of its own.
        attributes = termios.tcgetattr(self.session.master)
        attributes[0] &= ~termios.ICRNL
        termios.tcsetattr(self.session.master, termios.TCSANOW, attributes)
        self.expect_screen(BANNER + COUNT_Q)
        # The first end-of-input key sends "12" CR on; the second, on an empty
        # line, is the end of input, which the CR's look-ahead meets. From then
        # on nothing may wait for the keyboard: the range message, the CR
        # rejected as an answer, and the end of the run.
        self.type("12\r\x04\x04")
        self.expect_screen("12^M" + out_of_range("  12") + COUNT_Q + DATA_ERROR + COUNT_Q)  # CR echoed as ^M
        self.assertRegex(self.rest_of_screen(), harness.report_pattern("CONSOLE.END_ERROR"))
        self.assertEqual(self.session.wait(), 1)


if __name__ == "__main__":
    unittest.main()
