"""A file size limit that standard output reaches ends the program by SIGXFSZ.

With standard output on a regular file and RLIMIT_FSIZE below what the run
writes, the kernel takes of a write only what fits under the limit, and the
write that starts at the limit raises SIGXFSZ. The program installs no
handler for it, so the signal's default action ends the run, as SIGPIPE
does for a pipe without reader: no report, and nothing on standard error.
Standard output keeps exactly the bytes up to the limit.

Standard error is a pipe here, which the limit does not touch, so that a
report written in place of the signal would show.
"""

import resource
import signal
import unittest

import harness
from harness import lines
from texts import BANNER, COUNT_Q, ELEMENTS_Q, NOT_FOUND, SEARCH_Q, ended

ANSWERS = b"0\n1\n"
WHOLE_OUTPUT = lines(BANNER + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND))

# (name, limit in bytes): where the limit falls in the output.
LIMITS = [
    ("nothing fits", 0),
    ("inside the first write", 20),
    ("right after the banner", len(lines(BANNER))),
    ("inside the last line", len(WHOLE_OUTPUT) - 5),
]


def limited_to(limit):
    """The child's set-up: files limited to `limit` bytes, and no core file,
    since SIGXFSZ's default action dumps core."""
    return harness.child_set_up({resource.RLIMIT_FSIZE: limit, resource.RLIMIT_CORE: 0})


@unittest.skipUnless(harness.TARGET == "linux", "file size limits are set on Linux only")
@unittest.skipIf(harness.has_launcher(), "the launcher's own files and messages would meet the limit too")
class FileSizeLimitTest(unittest.TestCase):
    def test_the_limit_ends_the_run_by_sigxfsz(self):
        for name, limit in LIMITS:
            with self.subTest(name, limit=limit):
                # subprocess restores SIGXFSZ, which Python ignores, to its
                # default action in the child (restore_signals).
                result = harness.run(ANSWERS, preexec_fn=limited_to(limit), stderr="pipe")
                self.assertEqual(result.status, -signal.SIGXFSZ)
                self.assertEqual(harness.without_emulator_line(result.stderr, signal.SIGXFSZ), b"")
                self.assertEqual(result.stdout, WHOLE_OUTPUT[:limit])


if __name__ == "__main__":
    unittest.main()
