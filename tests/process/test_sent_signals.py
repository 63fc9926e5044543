"""A fault signal that some process sends is not a processor fault.

The program handles SIGSEGV, SIGBUS, SIGILL and SIGFPE only to report real
processor faults (tested with the fault probe in test_runtime_report). The
same signal sent by kill, sigqueue or tgkill while the program waits at a
question must end it by the platform's default action, as any other signal
does: the run ends by that signal, standard error stays empty, and standard
output keeps the question without a line end added.

The program installs no handler for an interrupt either: SIGINT, SIGTERM and
SIGHUP end it in the same way.
"""

import ctypes
import os
import resource
import signal
import unittest

import harness
from texts import BANNER, COUNT_Q, ELEMENTS_Q, SEARCH_Q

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
        for number in (signal.SIGSEGV, signal.SIGFPE, signal.SIGBUS, signal.SIGILL):
            for send in (send_by_kill, send_by_sigqueue, send_by_tgkill):
                with self.subTest(signal=number.name, sender=send.__name__):
                    status, stdout, stderr = self.run_and_signal(number, send)
                    self.assertEqual(status, -number)
                    self.assertEqual(harness.without_emulator_line(stderr, number), b"")
                    self.assertEqual(stdout, QUESTIONS)

    def test_an_interrupt_takes_the_default_action(self):
        for number in INTERRUPTS:
            with self.subTest(signal=number.name):
                status, stdout, stderr = self.run_and_signal(number, send_by_kill)
                self.assertEqual(status, -number)
                self.assertEqual(harness.without_emulator_line(stderr, number), b"")
                self.assertEqual(stdout, QUESTIONS)


if __name__ == "__main__":
    unittest.main()
