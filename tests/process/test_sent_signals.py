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

An ignored signal leaves a read or a write that it arrives in alone, even on
a socket with a timeout, where the kernel restarts no call that a handled
signal cuts short: the run is the run without the signal, to the byte.
"""

import ctypes
import fcntl
import os
import resource
import signal
import socket
import struct
import subprocess
import tempfile
import termios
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
        with what standard output and standard error then hold. Under qemu a
        run is made once more when the emulator itself ended by SIGSEGV for
        another signal, as it now and then does under load, whatever the
        program does with the signal."""
        for _ in range(2 if harness.EMULATOR else 1):
            with harness.Session(self, preexec_fn=CHILD_SET_UP) as session:
                session.answer("0")
                session.expect(QUESTIONS)
                send(session.process.pid, number)
                status = session.wait()
                result = status, QUESTIONS + session.stdout.rest(), session.stderr.rest()
            if status != -signal.SIGSEGV or number == signal.SIGSEGV:
                break
        return result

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
                        # qemu keeps handlers of its own for these two, which
                        # a sent one meets before the program's: what follows
                        # is the emulator's doing.
                        self.skipTest("under qemu a sent SIGSEGV or SIGBUS meets qemu's own handler")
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


# A struct timeval longer than any test: the timeout is there only to keep the
# kernel from restarting the calls on the socket.
SOCKET_TIMEOUT = struct.pack("ll", 3600, 0)
# Output far beyond a socket's smallest send buffer, then a short dialogue:
# answers rejected in turn as not an integer and out of range, whose replies
# take three writes and four, so that the write that finds the buffer full
# moves on from one filling to the next.
MANY_REJECTIONS = b"x\n11\n" * 1500 + b"0\n5\n"


# The write system call's number on this machine, whose kernel qemu's
# emulation calls too.
WRITE_SYSCALL = {"x86_64": 1, "aarch64": 64, "i686": 4, "i386": 4}.get(os.uname().machine)


def send_buffer_full(sock):
    """Whether a write to `sock` must wait: what the socket holds unread takes
    all of its send buffer. A writer that waits is woken only once three
    quarters of it are free, so one found asleep may have room already, and a
    signal then only lets its write go on."""
    queued = struct.unpack("i", fcntl.ioctl(sock.fileno(), termios.TIOCOUTQ, bytes(4)))[0]
    return queued >= sock.getsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF)


def blocked_write_length(pid):
    """The length asked of the write the process waits in, from its current
    system call (the write call's third argument); None if it waits in
    another call."""
    with open(f"/proc/{pid}/syscall") as current:
        fields = current.read().split()
    return int(fields[3], 16) if fields[0] == str(WRITE_SYSCALL) else None


@unittest.skipUnless(harness.TARGET == "linux", "signals are sent on Linux only")
# Under load, qemu's user-mode emulator itself now and then ends by SIGSEGV
# when a fault signal is sent into a guest's blocked socket call, whatever the
# guest does with it (seen for SIGILL on s390x and ppc64el); the program's own
# part is the same C code that the native suite checks.
@unittest.skipIf(harness.EMULATOR, "qemu may die of a fault signal sent into a blocked call")
class SignalsInBlockedCalls(unittest.TestCase):
    """A signal that the parent has ignored, sent while the program waits in
    a read of standard input or is blocked in a write to standard output, each
    a socket with a timeout: the run is the same as without the signal. For a
    fault signal the program has a handler in the place of the ignored
    disposition, which cuts the call short; an interrupt it leaves ignored."""

    SIGNALS = FAULT_SIGNALS + (signal.SIGTERM,)

    def start(self, number, stdin, stdout, stderr):
        def set_up():
            CHILD_SET_UP()
            if number is not None:
                signal.signal(number, signal.SIG_IGN)

        process = subprocess.Popen(harness.program_command(), stdin=stdin, stdout=stdout, stderr=stderr,
                                   preexec_fn=set_up, env=leaving_fault_signals_alone())
        self.addCleanup(process.wait)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def status_at_end(self, process):
        try:
            return process.wait(harness.WAIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail(f"the program did not end within {harness.WAIT_TIMEOUT:g} s")

    def signal_in_read(self, number):
        """The status, standard output and standard error of a run whose
        standard input is a socket, sent `number` (None: no signal) while it
        waits at the count question; the answers follow the signal."""
        ours, theirs = socket.socketpair()
        with ours, theirs, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, SOCKET_TIMEOUT)
            process = self.start(number, theirs, out, err)
            theirs.close()
            start = harness.lines(BANNER + COUNT_Q)
            deadline = time.monotonic() + harness.WAIT_TIMEOUT
            while os.pread(out.fileno(), len(start), 0) != start:
                self.assertLess(time.monotonic(), deadline, "the count question did not come")
                self.assertIsNone(process.poll(), "the program ended before the count question")
                time.sleep(0.001)
            wait_until_asleep(process.pid)
            if number is not None:
                send_by_kill(process.pid, number)
                wait_until_asleep(process.pid, taken=number)
            try:
                ours.sendall(b"0\n5\n")
                ours.shutdown(socket.SHUT_WR)
            except OSError:  # the program has ended; its status and output tell how
                pass
            status = self.status_at_end(process)
            return status, os.pread(out.fileno(), 1 << 20, 0), os.pread(err.fileno(), 1 << 20, 0)

    def signal_in_writes(self, number):
        """As signal_in_read, with standard output a socket with a small send
        buffer that the test does not read from at first: `number` is sent
        each time the program is blocked in a write on the full buffer, and
        what the socket holds then taken, until it has been sent in a write of
        a single character and in a longer one. Returns the lengths of the
        writes it was sent in too."""
        ours, theirs = socket.socketpair()
        with ours, theirs, tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as err:
            stdin.write(MANY_REJECTIONS)
            stdin.seek(0)
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1)  # the smallest the kernel allows
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDTIMEO, SOCKET_TIMEOUT)
            ours.settimeout(harness.WAIT_TIMEOUT)
            process = self.start(number, stdin, theirs, err)
            received = []
            lengths = []
            while number is not None and not (1 in lengths and any(length > 1 for length in lengths)):
                wait_until_asleep(process.pid)
                if process.poll() is not None:
                    break
                if send_buffer_full(theirs):
                    lengths.append(blocked_write_length(process.pid))
                    send_by_kill(process.pid, number)
                    wait_until_asleep(process.pid, taken=number)
                received.append(ours.recv(1 << 16))
            # The end of the output comes once the program's copy is the last.
            theirs.close()
            while chunk := ours.recv(1 << 16):
                received.append(chunk)
            status = self.status_at_end(process)
            return status, b"".join(received), os.pread(err.fileno(), 1 << 20, 0), lengths

    def test_an_ignored_signal_leaves_a_blocked_read_alone(self):
        expected = self.signal_in_read(None)
        dialogue = harness.lines(BANNER + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND))
        self.assertEqual(expected, (0, dialogue, b""))
        for number in self.SIGNALS:
            with self.subTest(signal=number.name):
                self.assertEqual(self.signal_in_read(number), expected)

    @unittest.skipIf(WRITE_SYSCALL is None, f"the write system call's number on {os.uname().machine} is not known")
    def test_an_ignored_signal_leaves_a_blocked_write_alone(self):
        status, expected, stderr, _ = self.signal_in_writes(None)
        self.assertEqual((status, stderr), (0, b""))
        self.assertTrue(expected.endswith(harness.lines(ended(NOT_FOUND))), harness.tail(expected))
        for number in self.SIGNALS:
            with self.subTest(signal=number.name):
                status, stdout, stderr, lengths = self.signal_in_writes(number)
                sent_in = f"signals sent in writes of {lengths}"
                self.assertEqual((status, stderr), (0, b""), sent_in)
                # assertEqual would show a diff of a quarter megabyte.
                self.assertTrue(stdout == expected, f"{len(stdout)} bytes against {len(expected)}; {sent_in}")
                # The run is to have had a signal in a write of one
                # character and in a longer one.
                self.assertIn(1, lengths)
                self.assertTrue(any(length > 1 for length in lengths), lengths)


if __name__ == "__main__":
    unittest.main()
