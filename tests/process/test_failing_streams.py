"""Standard streams that fail under the program: closed, full, a directory,
a pipe nobody reads, and a read or a write refused at each point of a whole
run.

Every such run must end by itself with exit status 1 and, where standard
error can take it, the one-line report of CONSOLE.DEVICE_ERROR; standard
output then holds what was written before the failure. A write to standard
output on a pipe whose reader has gone is the exception: the program installs
no signal handler, so SIGPIPE ends it by the platform's default action,
unless the parent has it ignored. The report is the run's last word, and one
that such a pipe refuses still leaves status 1.
"""

import os
import re
import signal
import subprocess
import tempfile
import unittest

import harness
import texts

NORMAL_INPUT = b"1\n2\n2\n"
BANNER_AND_COUNT_QUESTION = texts.BANNER + texts.COUNT_Q
DEVICE_ERROR_REPORT = harness.report_pattern("CONSOLE.DEVICE_ERROR")


def closing(descriptors, command):
    """`command` started with the given standard descriptors closed."""
    redirections = " ".join(f"{descriptor}>&-" if descriptor else "<&-" for descriptor in descriptors)
    return ["sh", "-c", f'exec "$@" {redirections}', "sh"] + command


@unittest.skipUnless(harness.TARGET == "linux", "needs Linux descriptors and devices")
class FailingStandardStreams(unittest.TestCase):
    def test_each_failing_stream_ends_with_device_error(self):
        # name, command, standard input (harness.run's stdin_kind: "pipe" for
        # the normal answers), standard output ("file", or a file of the
        # test's), what standard output must hold (None: not readable),
        # whether the report must be on standard error
        program = harness.program_command()
        with tempfile.TemporaryDirectory() as directory, open("/dev/full", "wb") as full:
            directory_descriptor = os.open(directory, os.O_RDONLY)
            try:
                cases = [
                    ("standard output on /dev/full", program, "pipe", full, None, True),
                    ("standard output closed", closing([1], program), "pipe", "file", None, True),
                    ("standard input closed", closing([0], program), subprocess.DEVNULL, "file",
                     BANNER_AND_COUNT_QUESTION, True),
                    ("standard input a directory", program, directory_descriptor, "file",
                     BANNER_AND_COUNT_QUESTION, True),
                    ("standard output and standard error closed", closing([1, 2], program), "pipe", "file",
                     None, False),
                ]
                for name, command, stdin_kind, stdout, expected_stdout, report in cases:
                    with self.subTest(name):
                        result = harness.run(NORMAL_INPUT, stdin_kind, command=command, stdout=stdout)
                        self.assertEqual(result.status, 1)
                        if expected_stdout is not None:
                            self.assertEqual(result.stdout, harness.lines(expected_stdout))
                        if report:
                            self.assertRegex(result.stderr, DEVICE_ERROR_REPORT)
                        else:
                            self.assertEqual(result.stderr, b"")
            finally:
                os.close(directory_descriptor)

    def test_a_pipe_without_reader_ends_the_run_by_sigpipe_unless_it_is_ignored(self):
        def ignore_sigpipe():
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)

        # name, the child's set-up, status, whether the report must be on
        # standard error
        cases = [
            ("SIGPIPE at its default action", None, -signal.SIGPIPE, False),
            # A disposition of "ignored" survives exec, and the program keeps
            # it: the write fails instead.
            ("SIGPIPE ignored by the parent", ignore_sigpipe, 1, True),
        ]
        for name, set_up, status, report in cases:
            with self.subTest(name):
                reading_end, writing_end = os.pipe()
                os.close(reading_end)
                try:
                    result = harness.run(NORMAL_INPUT, stdout=writing_end, preexec_fn=set_up)
                    self.assertEqual(result.status, status)
                    if report:
                        self.assertRegex(result.stderr, DEVICE_ERROR_REPORT)
                    else:
                        self.assertEqual(result.stderr, b"")
                finally:
                    os.close(writing_end)

    def test_a_report_to_a_pipe_without_reader_ends_with_status_1(self):
        # name, command, what standard output must hold
        cases = [
            ("the end of the input", harness.program_command(), BANNER_AND_COUNT_QUESTION),
            ("a processor fault", harness.probe_command("fault_probe") + ["null-write", "prompt"],
             texts.SEARCH_Q + "\n"),
        ]
        for name, command, expected_stdout in cases:
            with self.subTest(name):
                reading_end, writing_end = os.pipe()
                os.close(reading_end)
                try:
                    result = harness.run(b"", command=command, stderr=writing_end)
                    self.assertEqual(result.status, 1)
                    self.assertEqual(result.stdout, harness.lines(expected_stdout))
                finally:
                    os.close(writing_end)


WRITE_LINE = re.compile(rb"^write\((\d+), .*\)\s+= (-?\d+)")


def refused_elsewhere(trace):
    """Whether the traced run had a write refused on a descriptor other
    than standard output and standard error."""
    for line in trace.splitlines():
        match = WRITE_LINE.match(line)
        if match and match.group(2) == b"-1" and match.group(1) not in (b"1", b"2"):
            return True
    return False


@unittest.skipUnless(harness.TARGET == "linux", "needs strace")
@unittest.skipIf(harness.has_launcher(), "counts the writes of the program itself, not of a launcher")
@harness.needs_tool("strace")
class RefusedWrites(unittest.TestCase):
    """Each write of a whole run refused in turn (strace's fault injection):
    the failing write and everything after it are missing from standard
    output, shutdown ends an unfinished line, and the report follows."""

    RUNS = {
        "match found": b"3\n8\n15\n15\n15\n",
        "every message": b"many\n12\n1\nx7\n7\nseven\n9\n",
    }

    def setUp(self):
        self.program = harness.program_command()

    def traced(self, stdin_bytes, injection, trace_file="/dev/null"):
        command = ["strace", "-qq", "-o", trace_file, "-e", "trace=write"]
        if injection:
            command += ["-e", f"inject=write:error=EIO:when={injection}"]
        result = harness.run(stdin_bytes, command=command + self.program,
                             env=harness.without_leak_check(dict(os.environ)))
        return result.status, result.stdout, result.stderr

    def writes_of_a_normal_run(self, stdin_bytes):
        """The writes of the run, in order, as (descriptor, bytes). A sanitizer's
        run-time may write to descriptors of its own between the program's."""
        with tempfile.NamedTemporaryFile() as trace:
            status, stdout, stderr = self.traced(stdin_bytes, None, trace.name)
            self.assertEqual((status, stderr), (0, b""))
            writes = []
            at = 0
            for line in trace.read().splitlines():
                match = WRITE_LINE.match(line)
                self.assertTrue(match, line)
                descriptor, size = int(match.group(1)), int(match.group(2))
                self.assertNotEqual(descriptor, 2, line)
                writes.append((descriptor, stdout[at : at + size] if descriptor == 1 else b""))
                at += size if descriptor == 1 else 0
            self.assertEqual(at, len(stdout))
            return writes

    def test_every_write_refused_in_turn(self):
        for name, stdin_bytes in self.RUNS.items():
            writes = self.writes_of_a_normal_run(stdin_bytes)
            chunks = []  # what standard output received before the refused write
            for position, (descriptor, chunk) in enumerate(writes, start=1):
                if descriptor != 1:
                    continue
                written = b"".join(chunks)
                # Shutdown ends the line unless the last finished operation
                # ended it. The result's two line feeds are one new_line(2), so
                # when its second one is refused the line still counts as open.
                second_of_two_line_feeds = chunk == b"\n" and chunks[-1:] == [b"\n"]
                line_open = (written and not written.endswith(b"\n")) or second_of_two_line_feeds
                line_end = b"\n" if line_open else b""
                with self.subTest(run=name, refused_write=position):
                    status, stdout, stderr = self.traced(stdin_bytes, position)
                    self.assertEqual(status, 1)
                    self.assertEqual(stdout, written + line_end)
                    self.assertRegex(stderr, DEVICE_ERROR_REPORT)
                with self.subTest(run=name, refused_from_write=position):
                    # The line end at shutdown and the report are refused too.
                    with tempfile.NamedTemporaryFile() as trace:
                        status, stdout, stderr = self.traced(stdin_bytes, f"{position}+", trace.name)
                        if refused_elsewhere(trace.read()):
                            self.skipTest("a sanitizer's run-time writes too, and stops when that is refused")
                    self.assertEqual((status, stdout, stderr), (1, written, b""))
                chunks.append(chunk)


READ_LINE = re.compile(rb"^read\((\d+), .*\)\s+= (-?\d+)")


@unittest.skipUnless(harness.TARGET == "linux", "needs strace")
@unittest.skipIf(harness.has_launcher(), "counts the reads of the program itself, not of a launcher")
@harness.needs_tool("strace")
class RefusedReads(unittest.TestCase):
    """Each read of standard input refused in turn (strace's fault injection),
    from a file and from a pipe that holds the whole input before the program
    starts, so that both are read in the same pieces on every run: the run
    ends at that read with the report of DEVICE_ERROR, standard output holding
    what was written before it and, when the search question was showing,
    the line end of shutdown."""

    # Longer than the C library's buffer, so that its reads fall inside a
    # rejected line's discard, in the digits of an element and in the blanks
    # before the search value.
    INPUT = b"x" * 5000 + b"\n1\n" + b"\n" * 3187 + b"0" * 10 + b"5\n" + b" " * 4100 + b"5\n"
    KINDS = ("file", "pipe")

    def setUp(self):
        self.program = harness.program_command()

    def source(self, kind):
        """harness.run's stdin_kind for standard input of `kind`."""
        if kind == "file":
            return kind
        reading_end, writing_end = os.pipe()
        self.addCleanup(os.close, reading_end)
        try:
            os.write(writing_end, self.INPUT)  # within a pipe's capacity
        finally:
            os.close(writing_end)
        return reading_end

    def traced(self, kind, injection, trace_file):
        command = ["strace", "-qq", "-o", trace_file, "-e", "trace=read,write"]
        if injection:
            command += ["-e", f"inject=read:error=EIO:when={injection}"]
        result = harness.run(self.INPUT, self.source(kind), command=command + self.program,
                             env=harness.without_leak_check(dict(os.environ)))
        return result.status, result.stdout, result.stderr

    def reads_of_a_normal_run(self, kind):
        """For each read of standard input in the run: its number among all
        the run's reads (a sanitizer's run time reads files of its own) and
        what standard output had received before it."""
        with tempfile.NamedTemporaryFile() as trace:
            status, stdout, stderr = self.traced(kind, None, trace.name)
            self.assertEqual((status, stderr), (0, b""))
            reads = []
            at = 0
            number = 0
            for line in trace.read().splitlines():
                if read := READ_LINE.match(line):
                    number += 1
                    if read.group(1) == b"0":
                        reads.append((number, stdout[:at]))
                    continue
                write = WRITE_LINE.match(line)
                self.assertTrue(write, line)
                if write.group(1) == b"1":
                    at += int(write.group(2))
            self.assertEqual(at, len(stdout))
            return reads

    def test_every_read_refused_in_turn(self):
        for kind in self.KINDS:
            reads = self.reads_of_a_normal_run(kind)
            # The input is to reach the points the test is for: more than one
            # read, and one while the search question shows.
            self.assertGreater(len(reads), 2, kind)
            self.assertTrue(any(written.endswith(texts.SEARCH_Q.encode()) for _, written in reads), kind)
            for position, (number, written) in enumerate(reads, start=1):
                line_end = b"\n" if written and not written.endswith(b"\n") else b""
                with self.subTest(stdin=kind, refused_read=position), tempfile.NamedTemporaryFile() as trace:
                    status, stdout, stderr = self.traced(kind, number, trace.name)
                    injected = [line for line in trace.read().splitlines() if line.endswith(b"(INJECTED)")]
                    self.assertEqual(len(injected), 1, injected)
                    self.assertTrue(injected[0].startswith(b"read(0, "), injected[0])
                    self.assertEqual(status, 1)
                    self.assertEqual(stdout, written + line_end)
                    self.assertRegex(stderr, DEVICE_ERROR_REPORT)


if __name__ == "__main__":
    unittest.main()
