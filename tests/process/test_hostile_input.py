"""Huge and hostile standard input: the run must finish, and its peak memory
must not grow with the input. The program keeps no buffer that grows (a bad
line is thrown away through one of fixed size, a literal is loaded into
another), so a 100 MB line must cost no more memory than a three-line answer.

Peak memory is the child's own maximum resident set (os.wait4), compared
with that of a small run in the same test. Each run's size, time and peak
are printed, for the record.

HOSTILE_INPUT_SCALE scales the inputs: 1 gives the full sizes named below
(scripts/test-hostile); the suite runs a tenth of them, which still dwarfs
the memory the program may use.
"""

import os
import random
import sys
import time
import unittest

import harness
from texts import BANNER, COUNT_Q, DATA_ERROR, ended

MB = 1024 * 1024
SCALE = float(os.environ.get("HOSTILE_INPUT_SCALE", "0.1"))
SMALL_INPUT = b"1\n7\n7\n"
# Growth of the peak resident set over the small run that still counts as
# flat: far below any of the inputs, and above the noise of a sanitizer's
# run-time.
ALLOWED_GROWTH_KB = 4 * 1024
TIMEOUT = 600


# The peak resident set of a process counts the memory of the process it was
# forked from, so this test's own large inputs would swamp the program's. A
# fresh small interpreter starts the program instead and reports its status
# and peak (from wait4) on the descriptor named by its first argument.
LAUNCHER = """
import os, sys
pid = os.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(pid, 0)
os.write(int(sys.argv[1]), f"{os.waitstatus_to_exitcode(status)} {usage.ru_maxrss}".encode())
"""


def run_measured(stdin_bytes):
    """Runs the program with `stdin_bytes` through a pipe; returns (status,
    stdout, stderr, seconds, peak resident set in KB)."""
    report_reader, report_writer = os.pipe()
    # A sanitizer build keeps freed blocks in quarantine, up to 256 MB by
    # default: growth of the tool, not of the program, so the quarantine is
    # kept small here.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=1"
    command = [sys.executable, "-c", LAUNCHER, str(report_writer)] + harness.program_command()
    with os.fdopen(report_reader, "rb") as report:
        started = time.monotonic()
        try:
            result = harness.run(stdin_bytes, command=command, env=environment, pass_fds=(report_writer,),
                                 timeout=TIMEOUT)
        finally:
            os.close(report_writer)
        seconds = time.monotonic() - started
        status, peak = (int(field) for field in report.read().split())
    return status, result.stdout, result.stderr, seconds, peak


def scaled(size):
    return int(size * SCALE)


def blank_lines(size):
    pattern = b" \t \n\n   \n"
    return pattern * (size // len(pattern))


@unittest.skipUnless(harness.TARGET == "linux", "measures the child's resident set through wait4")
class HostileInput(unittest.TestCase):
    def test_each_run_finishes_in_flat_memory(self):
        status, stdout, _, seconds, small_peak = run_measured(SMALL_INPUT)
        self.assertEqual(status, 0)
        print(f"\n  small input: {len(SMALL_INPUT)} bytes, {seconds:.2f} s, peak {small_peak} KB", file=sys.stderr)

        cases = [
            # name, input, check of (status, stdout, stderr)
            ("a 100 MB line of letters", b"q" * scaled(100 * MB) + b"\n", self.ends_at_end_of_input),
            ("a 100 MB line of digits", b"7" * scaled(100 * MB) + b"\n0\n5\n", self.ends_normally),
            ("a million bad lines", b"x\n" * scaled(1_000_000), self.bad_lines),
            ("10 MB of random bytes", random.Random(20261215).randbytes(scaled(10 * MB)), self.ends_either_way),
            ("50 MB of blanks and line ends before the first answer",
             blank_lines(scaled(50 * MB)) + b"0\n5\n", self.ends_normally),
        ]
        for name, stdin_bytes, check in cases:
            with self.subTest(name):
                status, stdout, stderr, seconds, peak = run_measured(stdin_bytes)
                print(f"  {name} x {SCALE:g}: {len(stdin_bytes)} bytes, {seconds:.2f} s, peak {peak} KB",
                      file=sys.stderr)
                check(status, stdout, stderr)
                self.assertLessEqual(peak, small_peak + ALLOWED_GROWTH_KB)

    def ends_normally(self, status, stdout, stderr):
        self.assertEqual((status, stderr), (0, b""))
        self.assertTrue(stdout.endswith(harness.lines(ended(""))), stdout[-200:])

    def ends_at_end_of_input(self, status, stdout, stderr):
        self.assertEqual(status, 1)
        self.assertRegex(stderr, harness.report_pattern("CONSOLE.END_ERROR"))

    def ends_either_way(self, status, stdout, stderr):
        if status == 0:
            self.ends_normally(status, stdout, stderr)
        else:
            self.ends_at_end_of_input(status, stdout, stderr)

    def bad_lines(self, status, stdout, stderr):
        self.ends_at_end_of_input(status, stdout, stderr)
        expected = BANNER + (COUNT_Q + DATA_ERROR) * scaled(1_000_000) + COUNT_Q
        self.assertEqual(len(stdout), len(harness.lines(expected)))
        self.assertEqual(stdout, harness.lines(expected))


if __name__ == "__main__":
    unittest.main()
