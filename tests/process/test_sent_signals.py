"""A fault signal that some process sends is not a processor fault.

The program handles SIGSEGV, SIGBUS, SIGILL and SIGFPE only to report real
processor faults (tested with the fault probe in test_runtime_report). The
same signal sent by kill, sigqueue or tgkill while the program waits at a
question must end it by the platform's default action, as any other signal
does: the run ends by that signal, standard error stays empty, and standard
output keeps the question without a line end added. A parent may start the
program with a fault signal ignored, as it may any signal; the same signal
sent then is ignored as well, and the run goes on to its normal end.

The program installs no handler for an interrupt either: SIGINT, SIGTERM and
SIGHUP end it in the same way.
"""

import ctypes
import os
import resource
import signal
import time
import unittest

import harness
from texts import BANNER, COUNT_Q, ELEMENTS_Q, NOT_FOUND, SEARCH_Q, ended

QUESTIONS = harness.lines(BANNER + COUNT_Q + ELEMENTS_Q + SEARCH_Q)


class _sigval(ctypes.Union):
    _fields_ = [("sival_int", ctypes.c_int), ("sival_ptr", ctypes.c_void_p)]


def _libc():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.sigqueue.argtypes = [ctypes.c_int, ctypes.c_int, _sigval]
    libc.tgkill.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int]
    return libc


def _checked(result):
    if result != 0:
        errno = ctypes.get_errno()
        raise OSError(errno, os.strerror(errno))


def send_by_kill(pid, number):
    os.kill(pid, number)


def send_by_sigqueue(pid, number):
    _checked(_libc().sigqueue(pid, number, _sigval(0)))


def send_by_tgkill(pid, number):
    # The program has one thread, whose id is the process id.
    _checked(_libc().tgkill(pid, pid, number))


FAULT_SIGNALS = (signal.SIGSEGV, signal.SIGFPE, signal.SIGBUS, signal.SIGILL)
SENDERS = (send_by_kill, send_by_sigqueue, send_by_tgkill)


def wait_until_asleep(pid, taken=None):
    """Waits until the process sleeps, as it does in a read at a question, or
    has ended; with signal `taken`, also until that signal is no longer
    pending. A signal sent after the first wait arrives during the read; an
    answer sent after the second comes only once the signal has cut into that
    read, rather than ahead of it, which would let the read return the answer
    instead."""
    deadline = time.monotonic() + harness.WAIT_TIMEOUT
    while time.monotonic() < deadline:
        with open(f"/proc/{pid}/status", "rb") as status:
            fields = dict(line.split(b":", 1) for line in status.read().splitlines())
        asleep = fields[b"State"].split()[0] in (b"S", b"Z")
        # The pending sets are masks in hexadecimal, signal n in bit n - 1.
        pending = int(fields[b"SigPnd"], 16) | int(fields[b"ShdPnd"], 16)
        if asleep and (taken is None or not pending >> (taken - 1) & 1):
            return
        time.sleep(0.001)
    raise AssertionError(f"process {pid} did not go to sleep within {harness.WAIT_TIMEOUT:g} s")


def leaving_fault_signals_alone():
    """The environment for the program in a sanitizer build, whose run time
    would otherwise put handlers of its own in the place of the fault
    signals' inherited dispositions before the program starts; None for any
    other build."""
    if not harness.SANITIZED:
        return None
    environment = dict(os.environ)
    options = environment.get("ASAN_OPTIONS", "")
    environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
    return environment


INTERRUPTS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

# No core file, and the interrupts at their default action whatever this
# process was started with, so that only the program itself can change what
# they do.
CHILD_SET_UP = harness.child_set_up({resource.RLIMIT_CORE: 0}, INTERRUPTS)


@unittest.skipUnless(harness.TARGET == "linux", "signals are sent on Linux only")
class SentSignals(unittest.TestCase):
    def run_and_signal(self, number, send):
        """Starts the program, answers the count with 0, sends `number` by
        `send` while it waits at the search question, and returns the status
        with what standard output and standard error then hold."""
        with harness.Session(self, preexec_fn=CHILD_SET_UP) as session:
            session.answer("0")
            session.expect(QUESTIONS)
            send(session.process.pid, number)
            status = session.wait()
            return status, QUESTIONS + session.stdout.rest(), session.stderr.rest()

    def test_a_sent_fault_signal_takes_the_default_action(self):
        for number in FAULT_SIGNALS:
            for send in SENDERS:
                with self.subTest(signal=number.name, sender=send.__name__):
                    status, stdout, stderr = self.run_and_signal(number, send)
                    self.assertEqual(status, -number)
                    self.assertEqual(harness.without_emulator_line(stderr, number), b"")
                    self.assertEqual(stdout, QUESTIONS)

    def test_a_sent_fault_signal_that_the_parent_ignores_stays_ignored(self):
        def set_up(number):
            def ignoring():
                CHILD_SET_UP()
                signal.signal(number, signal.SIG_IGN)

            return ignoring

        start = harness.lines(BANNER + COUNT_Q)
        rest = harness.lines(ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND))
        for number in FAULT_SIGNALS:
            for send in SENDERS:
                with self.subTest(signal=number.name, sender=send.__name__):
                    if harness.EMULATOR and number in (signal.SIGSEGV, signal.SIGBUS):
                        # qemu keeps a handler of its own for these two, set
                        # without SA_RESTART, so the read they interrupt fails
                        # in the emulated program whatever it has asked for.
                        self.skipTest("under qemu a sent SIGSEGV or SIGBUS cuts a read short")
                    with harness.Session(self, preexec_fn=set_up(number), env=leaving_fault_signals_alone()) as session:
                        session.expect(start)
                        wait_until_asleep(session.process.pid)
                        send(session.process.pid, number)
                        wait_until_asleep(session.process.pid, taken=number)
                        session.answer("0")
                        session.answer("5")
                        session.expect(rest)
                        session.end_input()
                        self.assertEqual(session.wait(), 0)
                        self.assertEqual(session.stdout.rest(), b"")
                        self.assertEqual(session.stderr.rest(), b"")

    def test_an_interrupt_takes_the_default_action(self):
        for number in INTERRUPTS:
            with self.subTest(signal=number.name):
                status, stdout, stderr = self.run_and_signal(number, send_by_kill)
                self.assertEqual(status, -number)
                self.assertEqual(harness.without_emulator_line(stderr, number), b"")
                self.assertEqual(stdout, QUESTIONS)


if __name__ == "__main__":
    unittest.main()
