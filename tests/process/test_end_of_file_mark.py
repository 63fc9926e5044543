"""The byte 0x1A (SUB, Ctrl-Z) in a file or a pipe of answers.

On Windows the C run time's text mode takes it as the end of the input:
nothing after it is read, so a dialogue that needs more ends with the end
of input's report. On Linux it is an ordinary character, rejected like any
letter, and the same answers finish the dialogue.
"""

import unittest

import harness
from harness import lines
from texts import BANNER, COUNT_Q, DATA_ERROR, ELEMENTS_Q, FOUND, NOT_FOUND, SEARCH_Q, ended

SUB = b"\x1a"

# (name, standard input, standard output after the banner on Windows, where
# the input ends at SUB, and on Linux, where the run ends normally)
CASES = [
    ("after an element", b"2\n5" + SUB + b"\n7\n7\n",
     COUNT_Q + ELEMENTS_Q,
     COUNT_Q + ELEMENTS_Q + DATA_ERROR + SEARCH_Q + ended(FOUND + " 2")),
    ("inside a number", b"1\n4" + SUB + b"2\n4\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + "\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + ended(FOUND + " 1")),
    ("alone on the search value's line", b"1\n4\n" + SUB + b"\n4\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + "\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + ended(FOUND + " 1")),
    ("first in the input", SUB + b"\n0\n0\n",
     COUNT_Q,
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
]


class EndOfFileMarkTest(unittest.TestCase):
    def test_sub_ends_the_input_on_windows_only(self):
        for name, stdin_bytes, windows_output, linux_output in CASES:
            for kind in ("pipe", "file"):
                with self.subTest(name, stdin=kind):
                    result = harness.run(stdin_bytes, kind)
                    if harness.TARGET == "windows":
                        self.assertEqual(result.stdout, lines(BANNER + windows_output))
                        self.assertRegex(result.stderr, harness.report_pattern("CONSOLE.END_ERROR"))
                        self.assertEqual(result.status, 1)
                    else:
                        self.assertEqual(result.stdout, lines(BANNER + linux_output))
                        self.assertEqual(result.stderr, b"")
                        self.assertEqual(result.status, 0)


if __name__ == "__main__":
    unittest.main()
