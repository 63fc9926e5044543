"""Whole runs of search_driver with standard input from a pipe and from a file.

Each case gives the bytes of standard input and the exact standard output.
Input never shows in the output: the program does not echo, so an answer
read from a file leaves no trace but the next question or the result.
Arguments given to the program change nothing.
"""

import unittest

import harness
from texts import BANNER, COUNT_Q, DATA_ERROR, DISCARD_LIMIT, ELEMENTS_Q, FOUND, NOT_FOUND, SEARCH_Q, ended, out_of_range

STDIN_KINDS = ("pipe", "file")


# (name, standard input, standard output after the banner); every run ends normally.
NORMAL_RUNS = [
    ("duplicates report the first of them", "3\n8\n15\n15\n15\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 2")),
    ("empty list and a retried search value", "0\nseven\n7\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + ended(NOT_FOUND)),
    ("refused count and retried element", "many\n12\n2\nx7\n7\n-3\n-3\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + out_of_range("  12") + COUNT_Q
     + ELEMENTS_Q + DATA_ERROR + SEARCH_Q + ended(FOUND + " 2")),
    ("every slot equal", "4\n7\n7\n7\n7\n7\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 1")),
    ("match at slot 10 needs no blank", "10\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n10\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + "10")),
    ("empty list never matches", "0\n0\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    # Unset slots of the list most likely hold 0: only entered slots may match.
    ("slots above the count", "2\n5\n6\n0\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("most negative search value", "2\n2147483647\n-2147483648\n-2147483648\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 2")),
    ("largest search value", "2\n2147483647\n-2147483648\n2147483647\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 1")),
    ("search values beyond 32 bits are rejected", "1\n-2147483648\n2147483648\n-2147483649\n-2147483648\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + DATA_ERROR + SEARCH_Q + ended(FOUND + " 1")),
    ("an extreme value absent from the list", "2\n0\n-2147483647\n-2147483648\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("rest of the search line is never read", "2\n6\n5\n5 6\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 2")),
    ("blank lines are skipped silently", "\n   \n\t\n2\n\n 1\n  \n\n2\n\n \t\n2\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 2")),
    ("search question again after each data error", "0\nseven\n\nx\n- 7\n7\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + (DATA_ERROR + SEARCH_Q) * 3 + ended(NOT_FOUND)),
    ("count 12abc: range, then data error on the rest", "12abc\n0\n7\n",
     COUNT_Q + out_of_range("  12") + COUNT_Q + DATA_ERROR + COUNT_Q
     + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("count 11 5: the 5 comes from the same line", "11 5\n1\n2\n3\n4\n5\n3\n",
     COUNT_Q + out_of_range("  11") + COUNT_Q
     + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 3")),
    ("count and elements on one line", "3 4 5 6\n5\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 2")),
    ("whole dialogue on one line", "3 4 5 6 6\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 3")),
    ("count abc 5: the 5 goes with the bad line", "abc 5\n0\n1\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("count beyond 32 bits is a data error", "2147483648\n0\n1\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("largest count is a range error", "2147483647\n0\n1\n",
     COUNT_Q + out_of_range("2147483647") + COUNT_Q
     + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    # 2.5 gives 2 and leaves ".5" for the next element, which is rejected.
    ("bad elements are read again without a prompt", "3\nx\n1\n2.5\n-\n3\n2\n",
     COUNT_Q + ELEMENTS_Q + DATA_ERROR * 3 + SEARCH_Q + ended(FOUND + " 2")),
    ("literal forms of the answers",
     "1E1\n16#FF#\n1_000\n2#1010#\n+7\n-0\n8:777:\n7e+2\n-16#8000_0000#\n007\n1\n7E2\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 7")),
    ("malformed literals are data errors", "1\n1__0\n16#FF:\n1E-1\n10\n16#A#\n",
     COUNT_Q + ELEMENTS_Q + DATA_ERROR * 3 + SEARCH_Q + ended(FOUND + " 1")),
    ("last line without a line end", "1\n42\n42",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 1")),
]

# Refused counts: (answer, the reply before the question is asked again).
# The reply shows the value right-justified in four columns, never cut.
REFUSED_COUNTS = [
    ("11", out_of_range("  11")),
    ("-1", out_of_range("  -1")),
    ("100", out_of_range(" 100")),
    ("12345", out_of_range("12345")),
    ("-2147483648", out_of_range("-2147483648")),
]

# A rejected answer's line is thrown away up to DISCARD_LIMIT characters; what
# is left of a longer one is what the next read of the same question sees.
DISCARDS = [
    ("one character short of the discard", "x" * (DISCARD_LIMIT - 1) + "\n0\n1\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("as long as the discard", "x" * DISCARD_LIMIT + "\n0\n1\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("one character past the discard", "x" * (DISCARD_LIMIT + 1) + "\n0\n1\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("a digit right after the discard is the next count", "x" * DISCARD_LIMIT + "0\n1\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("a digit right after the discard is the element", "1\n" + "x" * DISCARD_LIMIT + "7\n7\n",
     COUNT_Q + ELEMENTS_Q + DATA_ERROR + SEARCH_Q + ended(FOUND + " 1")),
    ("one character past the discard at the search question", "0\n" + "x" * (DISCARD_LIMIT + 1) + "\n5\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + DATA_ERROR + SEARCH_Q + ended(NOT_FOUND)),
]

# (name, standard input, standard output after the banner) of runs cut short by
# the end of input; each ends with the report of END_ERROR and status 1.
END_OF_INPUT = [
    ("no input at all", "", COUNT_Q),
    ("only blank lines", " \n\n\t\n", COUNT_Q),
    ("count question after a refused count", "11\n",
     COUNT_Q + out_of_range("  11") + COUNT_Q),
    ("count question after a data error", "x\n", COUNT_Q + DATA_ERROR + COUNT_Q),
    ("first element", "2\n", COUNT_Q + ELEMENTS_Q),
    ("second element", "2\n5\n\n", COUNT_Q + ELEMENTS_Q),
    ("element after a data error", "1\nx\n", COUNT_Q + ELEMENTS_Q + DATA_ERROR),
    # The question has no line end of its own: shutdown adds one.
    ("search question", "1\n5\n", COUNT_Q + ELEMENTS_Q + SEARCH_Q + "\n"),
    ("search question after blank lines", "0\n\n  \n", COUNT_Q + ELEMENTS_Q + SEARCH_Q + "\n"),
    ("search question after a data error", "0\nx\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + "\n"),
    # A last line left unfinished: with text left after the failed read, the
    # discard takes it and the next read meets the end; a lone "-" is all
    # consumed by the failed read, so the discard itself meets the end before
    # the message.
    ("count abc without a line end", "abc", COUNT_Q + DATA_ERROR + COUNT_Q),
    ("count - without a line end", "-", COUNT_Q),
    ("element abc without a line end", "1\nabc", COUNT_Q + ELEMENTS_Q + DATA_ERROR),
    ("element - without a line end", "1\n-", COUNT_Q + ELEMENTS_Q),
    ("search abc without a line end", "0\nabc",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + "\n"),
    ("search - without a line end", "0\n-", COUNT_Q + ELEMENTS_Q + SEARCH_Q + "\n"),
]

# Carriage returns that are not part of a CR LF pair are ordinary characters.
LONE_CARRIAGE_RETURNS = [
    ("before the count", "\r0\n0\n1\n",
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("CR CR LF after the count", "0\r\r\n1\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + ended(NOT_FOUND)),
]

# A form feed ends a page only in a regular file; from a pipe it is a character
# like any other, and no integer starts with it.
# (name, standard input, output after the banner from a file, from a pipe)
FORM_FEEDS = [
    ("before the count", "\f0\n0\n1\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND),
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)),
    ("on a line of its own before the search value", "1\n3\n\f\n3\n",
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 1"),
     COUNT_Q + ELEMENTS_Q + SEARCH_Q + DATA_ERROR + SEARCH_Q + ended(FOUND + " 1")),
]

# Answers written as Windows tools may write them are read byte for byte: a
# byte-order mark spoils the first answer, whose line goes with it, and in
# UTF-16 every line holds NUL bytes. (name, standard input, output after the
# banner); each run meets the end of its input.
OTHER_ENCODINGS = [
    ("UTF-8 with a byte-order mark: the answers shift by one", "\ufeff2\r\n5\r\n7\r\n7\r\n".encode("utf-8"),
     COUNT_Q + DATA_ERROR + COUNT_Q + ELEMENTS_Q),
    # The NUL after the last LF is a third line, and rejected too.
    ("UTF-16 with a byte-order mark: every answer rejected", "\ufeff2\r\n5\r\n".encode("utf-16-le"),
     COUNT_Q + (DATA_ERROR + COUNT_Q) * 3),
]

# Arguments given to the program: its runs with each of these are compared
# with its runs without any. (name, arguments)
ARGUMENTS = [
    ("--help", ["--help"]),
    ("an empty string", [""]),
    ("many, answers and options among them",
     ["-x", "foo", "--", "-", "0", "3 4 5 6 6", "a b", "--version", ""] + [str(n) for n in range(100)]),
]
# Inputs of those runs: every retry, with a rest that a file keeps unread, and
# a run that the end of its input cuts short at the search question.
ARGUMENT_RUN_INPUTS = [b"many\n12\n2\nx7\n7\n-3\n-3\nrest\n", b"0\nx\n"]


def windows_line_ends(text):
    return text.replace("\n", "\r\n")


class DialogueTest(harness.RunChecks, unittest.TestCase):
    def check_cases(self, check, cases, kinds=STDIN_KINDS):
        """check(stdin, output, kind) for each (name, standard input, standard
        output after the banner) of `cases`, from each of `kinds`."""
        for name, stdin, expected in cases:
            for kind in kinds:
                with self.subTest(name, stdin=kind):
                    check(stdin, BANNER + expected, kind)

    def test_normal_runs(self):
        self.check_cases(self.assert_normal_run, NORMAL_RUNS)

    def test_refused_counts(self):
        self.check_cases(self.assert_normal_run,
                         [(f"count {answer}", answer + "\n0\n5\n",
                           COUNT_Q + reply + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND))
                          for answer, reply in REFUSED_COUNTS])

    def test_long_rejected_lines(self):
        self.check_cases(self.assert_normal_run, DISCARDS)

    def test_end_of_input(self):
        self.check_cases(self.assert_end_of_input, END_OF_INPUT)

    def test_files_made_on_windows_give_the_same_dialogue(self):
        def with_windows_line_ends(cases):
            return [(name, windows_line_ends(stdin), expected) for name, stdin, expected in cases]

        self.check_cases(self.assert_normal_run, with_windows_line_ends(NORMAL_RUNS + DISCARDS), ["file"])
        self.check_cases(self.assert_end_of_input, with_windows_line_ends(END_OF_INPUT), ["file"])

    def test_other_encodings_are_read_as_bytes(self):
        self.check_cases(self.assert_end_of_input,
                         [(name, stdin.decode("latin-1"), expected) for name, stdin, expected in OTHER_ENCODINGS])

    def test_arguments_are_ignored(self):
        for stdin in ARGUMENT_RUN_INPUTS:
            for kind in STDIN_KINDS:
                without = harness.run(stdin, kind)
                for name, args in ARGUMENTS:
                    with self.subTest(name, stdin=stdin, kind=kind):
                        self.assertEqual(harness.run(stdin, kind, args=args), without)

    def test_lone_carriage_returns(self):
        self.check_cases(self.assert_normal_run, LONE_CARRIAGE_RETURNS)

    def test_form_feeds(self):
        for name, stdin, from_file, from_pipe in FORM_FEEDS:
            self.check_cases(self.assert_normal_run, [(name, stdin, from_file)], ["file"])
            self.check_cases(self.assert_normal_run, [(name, stdin, from_pipe)], ["pipe"])


if __name__ == "__main__":
    unittest.main()
