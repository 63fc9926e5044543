"""The run-time frame seen from outside: the report of an uncaught error or a
processor fault on standard error, the line end that shutdown adds to an
unfinished line on standard output, and the exit status.

The probes (tests/probes) start the frame as the program does and then end
the run on purpose: report_probe by raising an error through the program's
own entry path, fault_probe by really faulting.
"""

import os
import resource
import signal
import unittest

import harness
from texts import CLOSING, SEARCH_Q


def report(full_name, message=b""):
    """The report on standard error, as the platform writes it."""
    text = b"\nraised " + full_name
    if message:
        text += b" : " + message
    return harness.lines(text + b"\n")


def letters(length):
    return bytes(ord("a") + i % 26 for i in range(length))


def stack_limit(limit):
    """The child's set-up: its stack limited to `limit` bytes."""
    return harness.child_set_up({resource.RLIMIT_STACK: limit})


def usual_stack():
    """The child's set-up for unbounded recursion: where the stack is
    unlimited, it would take gigabytes before it faults, so the child gets a
    usual limit instead; any other limit is left as it is."""
    if resource.getrlimit(resource.RLIMIT_STACK)[0] != resource.RLIM_INFINITY:
        return None
    return stack_limit(8 * 1024 * 1024)


class UncaughtErrorReport(unittest.TestCase):
    def probe(self, mode, stdin_bytes=b"", stdin_kind="pipe"):
        return harness.run(stdin_bytes, stdin_kind, command=harness.probe_command("report_probe"), args=[mode])

    def test_report_forms(self):
        cases = [
            ("empty-message", report(b"CONSTRAINT_ERROR")),
            ("carriage-returns", report(b"PROGRAM_ERROR", b"onetwo\nthree")),
            ("line-feed", report(b"PROGRAM_ERROR", b"first line\nsecond line")),
            ("long-message", report(b"STORAGE_ERROR", letters(200))),
        ]
        for mode, expected_stderr in cases:
            with self.subTest(mode=mode):
                result = self.probe(mode)
                self.assertEqual(result.stderr, expected_stderr)
                self.assertEqual(result.stdout, b"", "nothing to end on standard output")
                self.assertEqual(result.status, 1)

    def test_end_of_input_after_a_question_without_line_end(self):
        expected_stderr = harness.report_pattern("CONSOLE.END_ERROR")
        for stdin_kind in ("pipe", "file"):
            with self.subTest(stdin=stdin_kind):
                result = self.probe("end-of-input", stdin_kind=stdin_kind)
                self.assertEqual(result.stdout, harness.lines(SEARCH_Q + "\n"))
                self.assertRegex(result.stderr, expected_stderr)
                self.assertEqual(result.status, 1)

    def test_line_end_goes_out_before_the_report(self):
        # Both streams into one file, so the order of what they received shows.
        result = harness.run(command=harness.probe_command("report_probe"), args=["end-of-input"], stderr="stdout")
        expected_start = harness.lines(SEARCH_Q + "\n\nraised CONSOLE.END_ERROR : ")
        self.assertEqual(result.stdout[: len(expected_start)], expected_start)
        self.assertEqual(result.status, 1)

    def test_normal_end_writes_nothing_at_shutdown(self):
        result = self.probe("normal-end")
        self.assertEqual(result.stdout, harness.lines(CLOSING))
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.status, 0)

    def test_shutdown_ends_an_unfinished_line_once(self):
        # The probe writes "again" without a line end after the first
        # shutdown; the second shutdown must leave it so.
        result = self.probe("unfinished-line")
        self.assertEqual(result.stdout, harness.lines(b"unfinished\nagain"))
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.status, 0)

    @unittest.skipUnless(harness.TARGET == "linux", "needs /dev/full")
    def test_shutdown_that_cannot_end_the_line_is_reported(self):
        # The shutdown's own failure is the error that ends the run.
        result = self.probe("line-end-refused")
        self.assertEqual(result.stdout, b"unfinished")
        self.assertRegex(result.stderr, harness.report_pattern("CONSOLE.DEVICE_ERROR"))
        self.assertEqual(result.status, 1)


# fault_probe's status where the CPU does not raise the fault asked for.
FAULT_NOT_RAISED_HERE = 77

# MIPS code checks a divisor itself: a trap instruction with code 7 follows
# the divide, and the Linux kernel turns that trap into SIGFPE with
# FPE_INTDIV. qemu's user mode (Debian 12's 7.2, and 10.0 from its backports)
# delivers it as SIGTRAP instead, which the fault handler rightly leaves
# alone, so under qemu the probe's division is seen to trap and no more
# (doc/platforms.md; the unit tests classify SIGFPE with FPE_INTDIV).
EMULATED_MIPS = bool(harness.EMULATOR) and os.path.basename(harness.EMULATOR[0]).startswith("qemu-mips")


class FaultReport(unittest.TestCase):
    FAULTS = [
        ("recursion", report(b"STORAGE_ERROR", b"stack overflow")),
        ("null-write", report(b"PROGRAM_ERROR", b"invalid memory access")),
        ("divide-by-zero", report(b"CONSTRAINT_ERROR", b"integer division by zero")),
        # Below all the stack may grow through, a write is a wild one.
        ("below-stack", report(b"PROGRAM_ERROR", b"invalid memory access")),
    ]

    def skip_if_emulated_mips_division(self, fault, result):
        if fault == "divide-by-zero" and EMULATED_MIPS:
            self.assertEqual(result.status, -signal.SIGTRAP)
            self.assertEqual(harness.without_emulator_line(result.stderr, signal.SIGTRAP), b"")
            self.skipTest("qemu delivers the MIPS divide trap as SIGTRAP, not SIGFPE: the trap alone is checked")

    def test_faults(self):
        for fault, expected_stderr in self.FAULTS:
            for with_prompt in (False, True):
                with self.subTest(fault=fault, prompt=with_prompt):
                    args = [fault, "prompt"] if with_prompt else [fault]
                    result = harness.run(command=harness.probe_command("fault_probe"), args=args,
                                         preexec_fn=usual_stack())
                    if result.status == FAULT_NOT_RAISED_HERE:
                        self.skipTest(result.stderr.decode(errors="replace").strip())
                    self.skip_if_emulated_mips_division(fault, result)
                    self.assertEqual(result.stderr, expected_stderr)
                    self.assertEqual(result.stdout, harness.lines(SEARCH_Q + "\n") if with_prompt else b"")
                    self.assertEqual(result.status, 1)

    @unittest.skipUnless(harness.TARGET == "linux", "signal dispositions are Linux's")
    def test_faults_when_the_parent_ignores_the_fault_signals(self):
        # A parent's "ignored" survives exec and then holds for a sent fault
        # signal (test_sent_signals), but a real fault is still reported.
        def ignoring():
            set_up = usual_stack()
            if set_up:
                set_up()
            for number in (signal.SIGSEGV, signal.SIGFPE, signal.SIGBUS, signal.SIGILL):
                signal.signal(number, signal.SIG_IGN)

        for fault, expected_stderr in self.FAULTS:
            with self.subTest(fault=fault):
                result = harness.run(command=harness.probe_command("fault_probe"), args=[fault], preexec_fn=ignoring)
                if result.status == FAULT_NOT_RAISED_HERE:
                    self.skipTest(result.stderr.decode(errors="replace").strip())
                self.skip_if_emulated_mips_division(fault, result)
                self.assertEqual(result.stderr, expected_stderr)
                self.assertEqual(result.status, 1)

    def test_line_end_goes_out_before_the_fault_report(self):
        result = harness.run(command=harness.probe_command("fault_probe"), args=["recursion", "prompt"],
                             stderr="stdout", preexec_fn=usual_stack())
        self.assertEqual(result.stdout, harness.lines(SEARCH_Q + "\n") + self.FAULTS[0][1])
        self.assertEqual(result.status, 1)

    def fault_under_stack_limit(self, fault, limit):
        if harness.SANITIZED:
            self.skipTest("AddressSanitizer warns on standard error of a stack past 64 MiB")
        hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
        if hard != resource.RLIM_INFINITY and (limit == resource.RLIM_INFINITY or hard < limit):
            self.skipTest("the hard limit on the stack is lower")
        return harness.run(command=harness.probe_command("fault_probe"), args=[fault], preexec_fn=stack_limit(limit))

    @unittest.skipUnless(harness.TARGET == "linux", "stack limits are Linux's")
    def test_null_write_with_no_bound_on_the_stack(self):
        # The stack's reach then has no limit to go by; the write through
        # null is still no overflow.
        limits = [resource.RLIM_INFINITY]
        if not harness.EMULATOR:
            # A limit past any address: qemu's own threads take it for their
            # stack size, and cannot start.
            limits.append(1 << 62)
        for limit in limits:
            with self.subTest(limit=limit):
                result = self.fault_under_stack_limit("null-write", limit)
                self.assertEqual(result.stderr, report(b"PROGRAM_ERROR", b"invalid memory access"))
                self.assertEqual(result.status, 1)

    @unittest.skipUnless(harness.TARGET == "linux", "stack limits are Linux's")
    @unittest.skipUnless(harness.EMULATOR, "natively an unlimited stack grows until memory runs out")
    def test_recursion_with_an_unlimited_stack_under_an_emulator(self):
        # qemu gives its guest a stack of fixed size when there is no limit.
        result = self.fault_under_stack_limit("recursion", resource.RLIM_INFINITY)
        self.assertEqual(result.stderr, report(b"STORAGE_ERROR", b"stack overflow"))
        self.assertEqual(result.status, 1)

    @unittest.skipUnless(harness.TARGET == "linux", "stack limits are Linux's")
    @unittest.skipIf(harness.EMULATOR, "an emulator gives the program a stack of its own size")
    @unittest.skipIf(harness.has_launcher(), "a launcher gives the program a stack of its own size")
    def test_recursion_under_a_stack_limit_above_1_gib(self):
        result = self.fault_under_stack_limit("recursion", 1280 * 1024 * 1024)
        self.assertEqual(result.stderr, report(b"STORAGE_ERROR", b"stack overflow"))
        self.assertEqual(result.status, 1)


if __name__ == "__main__":
    unittest.main()
