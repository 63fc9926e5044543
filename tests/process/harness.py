"""Runs the built search_driver (or a probe program) as a real process.

SEARCH_DRIVER names the program: a path, or a command line such as
"wine /path/search_driver.exe" (split with shlex). SEARCH_DRIVER_LINE_END is
the line end the program's output files receive: "\n" (the default) or
"\r\n" where the C run time writes every line feed as CR LF.
SEARCH_DRIVER_TARGET is "linux" (the default) or "windows"; tests that only
make sense on one platform (a pseudo-terminal, /dev/full, signals) skip on
the other. PROBES_DIR holds the probe programs; PROGRAM_LAUNCHER (for example
"wine") and PROGRAM_SUFFIX (for example ".exe") say how to start them.
SEARCH_DRIVER_TIMEOUT (seconds) bounds each run and each wait for output
while the program runs, in place of the defaults (RUN_TIMEOUT, WAIT_TIMEOUT).
A wait ends as soon as the program has ended, so a program that stops early
fails a test at once instead of after the timeout.

Tests that run another program besides this one (strace) fail where it is
missing, so that a run that passes has left nothing out; with
SEARCH_DRIVER_MISSING_TOOLS=skip they skip instead (needs_tool).

SEARCH_DRIVER_SANITIZED is 1 in a build with the sanitizers, whose run time
may write warnings of its own to standard error.

SEARCH_DRIVER_EMULATOR is a command put in front of the program and of every
probe when they are built for another CPU, such as
"qemu-aarch64-static -L /usr/aarch64-linux-gnu". Unlike a launcher, qemu's
user-mode emulation is the program's own process: it has the program's
process id and makes the program's system calls one for one, so signals and
traced system calls reach the program as they would natively.
"""

import contextlib
import os
import queue
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest
from dataclasses import dataclass

LINE_END = os.environ.get("SEARCH_DRIVER_LINE_END", "\n").encode().decode("unicode_escape").encode()
TARGET = os.environ.get("SEARCH_DRIVER_TARGET", "linux")
EMULATOR = shlex.split(os.environ.get("SEARCH_DRIVER_EMULATOR", ""))
SANITIZED = os.environ.get("SEARCH_DRIVER_SANITIZED") == "1"


def program_command(name="SEARCH_DRIVER"):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set; run the tests through ctest")
    return EMULATOR + shlex.split(value)


def has_launcher():
    """Whether SEARCH_DRIVER starts the program through another program
    (valgrind, Wine) whose own system calls mix with the program's."""
    return len(shlex.split(os.environ.get("SEARCH_DRIVER", ""))) != 1


def timeout_setting(default):
    return float(os.environ.get("SEARCH_DRIVER_TIMEOUT") or default)


# A whole run may read megabytes. A wait for what the running program writes
# next is for a prompt that it writes at once: it needs only the start-up of
# the platform, natively, under qemu's emulation, or through a launcher (Wine,
# valgrind), so that a program that never answers costs seconds, not minutes.
RUN_TIMEOUT = timeout_setting(60)
WAIT_TIMEOUT = timeout_setting(60 if has_launcher() else 30 if EMULATOR else 10)


def needs_tool(name):
    """Class decorator for tests that run the program `name` on PATH. Where
    it is missing they fail rather than skip: a run that records a program as
    tested must not leave them out unseen. SEARCH_DRIVER_MISSING_TOOLS=skip
    makes them skip, for a run that says what it left out."""

    def decorate(cls):
        if shutil.which(name):
            return cls
        reason = f"{name} is not installed"
        if os.environ.get("SEARCH_DRIVER_MISSING_TOOLS") == "skip":
            return unittest.skip(reason)(cls)
        def set_up(self):
            self.fail(f"{reason}: install it, or set SEARCH_DRIVER_MISSING_TOOLS=skip to leave these tests out")

        cls.setUp = set_up
        return cls

    return decorate


def probe_command(probe):
    """The command of a probe program built beside the tests (in PROBES_DIR)."""
    launcher = shlex.split(os.environ.get("PROGRAM_LAUNCHER", ""))
    suffix = os.environ.get("PROGRAM_SUFFIX", "")
    return launcher + EMULATOR + [os.path.join(os.environ["PROBES_DIR"], probe + suffix)]


def without_emulator_line(stderr, number):
    """Standard error of a run that signal `number` ended, less the one line
    that qemu writes of its own when a signal that dumps core kills the
    program it runs. Natively, and for anything else, it is left whole.
    qemu gives the signal the guest kernel's number, which is not always this
    machine's (SIGBUS is 10 on MIPS, 7 here), and this machine's name for it,
    so the line is told by the name alone."""
    if not EMULATOR:
        return stderr
    name = re.escape(signal.strsignal(number).encode())
    line = re.compile(rb"(?m)^qemu: uncaught target signal [0-9]+ \(" + name + rb"\) - core dumped\n\Z")
    found = line.search(stderr)
    return stderr[: found.start()] if found else stderr


def without_leak_check(environment):
    """`environment` for a program run under ptrace (strace), where leak
    checking cannot run: a sanitizer build would report that instead of the
    program's own status."""
    options = environment.get("ASAN_OPTIONS", "")
    environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    return environment


def lines(text):
    """Expected output bytes: `text` (str or bytes) with each LF as the platform writes it."""
    if isinstance(text, str):
        text = text.encode("latin-1")
    return text.replace(b"\n", LINE_END)


def report_pattern(full_name):
    """Regex (bytes) for the whole standard error of a run ended by an uncaught
    error of kind `full_name` whose message is a location tag: the base name
    of a source file, ":" and a line number."""
    end = re.escape(LINE_END)
    tag = rb"[\w.+-]+:[0-9]+"
    return re.compile(rb"\A" + end + b"raised " + re.escape(full_name.encode()) + b" : " + tag + end + rb"\Z")


def child_set_up(limits=None, default_signals=()):
    """A preexec_fn for run and Session: in the child, before the program
    starts, the soft resource limits of `limits` ({resource.RLIMIT_...:
    value}, never above the hard limit, which only a privileged process may
    raise), and the signals of `default_signals` at their default action
    whatever this process was started with (nohup ignores SIGHUP, a
    background job SIGINT). The limits are the child's alone: this process
    keeps its own."""
    import resource  # only where there are resource limits

    def set_up():
        for kind, value in (limits or {}).items():
            hard = resource.getrlimit(kind)[1]
            if hard != resource.RLIM_INFINITY and (value == resource.RLIM_INFINITY or value > hard):
                value = hard
            resource.setrlimit(kind, (value, hard))
        for number in default_signals:
            signal.signal(number, signal.SIG_DFL)

    return set_up


def status_text(status):
    """A process's status as subprocess gives it, in words."""
    if status < 0:
        return f"was ended by {signal.Signals(-status).name}"
    return f"exited with status {status}"


def tail(data, size=400):
    """The end of `data`, short enough for a failure message."""
    return data if len(data) <= size else b"..." + data[-size:]


@dataclass
class Run:
    """What a whole run left: the exit status (negative: the signal that
    ended it), what standard output and standard error received (None for a
    stream the caller gave, and standard error when it shared standard
    output's file), and, with standard input on a regular file, the unread
    rest of that file as the next reader of the shared offset gets it."""

    stdout: bytes | None
    stderr: bytes | None
    status: int
    unread: bytes | None = None


def run(stdin_bytes=b"", stdin_kind="pipe", command=None, args=(), *, stdout="file", stderr="file",
        env=None, preexec_fn=None, pass_fds=(), timeout=RUN_TIMEOUT):
    """Runs the program (or `command`) once, to its end, and returns a Run.

    stdin_kind "pipe" feeds `stdin_bytes` through a pipe, closed after them so
    that the program then meets the end of input; "file" gives it a regular
    file that holds them; anything else (a descriptor, subprocess.DEVNULL) is
    given to the program as it is.

    stdout and stderr are "file" (a regular file, read back after the run),
    "pipe" (read as it comes), or a descriptor or file object of the caller's,
    not read back; stderr "stdout" shares standard output's file or pipe, so
    that the order in which the two streams received their bytes shows.

    env, preexec_fn (child_set_up) and pass_fds go to the child as
    subprocess takes them. A run that outlasts `timeout` seconds is killed and
    fails the test with what its streams held by then.
    """
    for kind, known in ((stdin_kind, ("pipe", "file")), (stdout, ("file", "pipe")),
                        (stderr, ("file", "pipe", "stdout"))):
        if isinstance(kind, str) and kind not in known:
            raise ValueError(kind)
    command = list(command or program_command()) + list(args)
    with contextlib.ExitStack() as stack:

        def destination(kind):
            if kind == "file":
                return stack.enter_context(tempfile.TemporaryFile())
            if kind == "pipe":
                return subprocess.PIPE
            return kind

        out = destination(stdout)
        err = subprocess.STDOUT if stderr == "stdout" else destination(stderr)
        source = None
        options = dict(stdout=out, stderr=err, env=env, preexec_fn=preexec_fn, pass_fds=pass_fds, timeout=timeout)
        if stdin_kind == "pipe":
            options["input"] = stdin_bytes
        elif stdin_kind == "file":
            source = stack.enter_context(tempfile.TemporaryFile())
            source.write(stdin_bytes)
            source.seek(0)
            options["stdin"] = source
        else:
            options["stdin"] = stdin_kind

        def read_back(kind, handle, captured):
            if kind == "file":
                handle.seek(0)
                return handle.read()
            if kind == "pipe":
                return captured or b""
            return None

        try:
            completed = subprocess.run(command, **options)
        except subprocess.TimeoutExpired as expired:
            got_out = read_back(stdout, out, expired.stdout)
            got_err = read_back(stderr, err, expired.stderr)
            raise AssertionError(f"{shlex.join(command)} did not end within {timeout} s; standard output by then: "
                                 f"{tail(got_out or b'')!r}; standard error: {tail(got_err or b'')!r}") from None
        result = Run(read_back(stdout, out, completed.stdout), read_back(stderr, err, completed.stderr),
                     completed.returncode)
        if source is not None:
            rest = []
            while chunk := os.read(source.fileno(), 1 << 16):
                rest.append(chunk)
            result.unread = b"".join(rest)
        return result


class RunChecks:
    """Checks of whole runs, for a unittest.TestCase that takes this in."""

    def assert_normal_run(self, stdin, expected, kind="pipe"):
        """The run with `stdin` (str) from `kind` (run's stdin_kind) writes
        `expected` (str) on standard output and nothing on standard error,
        and ends with status 0."""
        result = run(stdin.encode("latin-1"), stdin_kind=kind)
        self.assertEqual(result.stdout, lines(expected))
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.status, 0)

    def assert_end_of_input(self, stdin, expected, kind="pipe"):
        """As assert_normal_run, for a run that the end of its input cuts
        short: the report of CONSOLE.END_ERROR, and status 1."""
        result = run(stdin.encode("latin-1"), stdin_kind=kind)
        self.assertEqual(result.stdout, lines(expected))
        self.assertRegex(result.stderr, report_pattern("CONSOLE.END_ERROR"))
        self.assertEqual(result.status, 1)


# The sessions have an engine of their own rather than pexpect's (4.8, tried
# in its place): its expect finds the text anywhere and lets what came before
# it pass; its reads on a pipe wait out the whole timeout when the program has
# ended but its stream is held open; pexpect.spawn makes the terminal the
# program's controlling one, which the program's end hangs up, so that what
# another process writes there afterwards is lost unseen; and its child
# starts with SIGPIPE and SIGXFSZ ignored. Keeping these checks took a searcher, a sliced
# wait and a status wrapper of our own, no shorter than this engine.
#
# How often a wait looks whether the program has ended, and how long after
# its end the rest of what it wrote may take to arrive. That rest is already
# in the pipe or the terminal then, so the end of the stream follows at once
# unless another process holds the stream open too.
POLL_SECONDS = 0.05
DRAIN_SECONDS = 5
# How long a failure's description waits for a program whose output has
# ended to be reaped, and for the rest of its standard error.
SETTLE_SECONDS = 1

# The first wait of each test module that ran out WAIT_TIMEOUT, by module: a
# program that did not answer then will not answer the module's later tests
# either, so they fail at once instead of waiting in turn.
ran_out = {}


class Stream:
    """What the program writes to one descriptor (a pipe, or a terminal's
    master side), collected by a thread as it comes, so that a wait can have
    a deadline. A wait also ends as soon as the program has ended and the
    stream has given all it wrote: a program that stops early fails the test
    at once, with what the wait was for and what had come."""

    def __init__(self, fd, name, session):
        self.name = name
        self.session = session
        self.chunks = queue.Queue()
        self.pending = b""
        self.closed = False
        self.pump = threading.Thread(target=self._pump, args=(fd,), daemon=True)
        self.pump.start()

    def _pump(self, fd):
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:  # a pseudo-terminal whose last user has gone
                chunk = b""
            self.chunks.put(chunk)
            if not chunk:
                return

    def _take(self, timeout):
        """Adds the next chunk if one comes within `timeout` seconds."""
        try:
            chunk = self.chunks.get(timeout=timeout)
        except queue.Empty:
            return
        if chunk:
            self.pending += chunk
        else:
            self.closed = True

    def _wait(self, enough, waiting_for, timeout):
        """Takes what comes until enough() holds or the stream ends. Fails
        when `timeout` seconds (None: WAIT_TIMEOUT) pass with the program
        still running, or when the program has ended and the stream stays
        open."""
        given = timeout
        timeout = WAIT_TIMEOUT if given is None else given
        deadline = time.monotonic() + timeout
        ended_at = None
        while not self.closed and not enough():
            self._take(POLL_SECONDS)
            now = time.monotonic()
            if ended_at is None and self.session.process.poll() is not None:
                ended_at = now
            if ended_at is not None:
                if now - ended_at > DRAIN_SECONDS:
                    raise AssertionError(f"{self.name} stayed open after the program ended, while waiting for "
                                         f"{waiting_for}: another process holds it; got {tail(self.pending)!r}; "
                                         f"{self.session.describe()}")
            elif now > deadline:
                raise self.session.timed_out(given, f"waited {timeout:g} s on {self.name} for {waiting_for}; got "
                                                    f"{tail(self.pending)!r}; {self.session.describe()}")

    def expect(self, expected, timeout=None):
        """Waits until exactly `expected` has come next, and takes it. Text
        that differs from it fails at once, without waiting for the rest."""

        def enough():
            return len(self.pending) >= len(expected) or not expected.startswith(self.pending)

        self._wait(enough, repr(expected), timeout)
        if self.pending[: len(expected)] != expected:
            ended = f" and then {self.name} ended" if self.closed else ""
            raise AssertionError(f"expected {expected!r} next on {self.name}; got {tail(self.pending)!r}{ended}; "
                                 f"{self.session.describe(settle=self.closed)}")
        self.pending = self.pending[len(expected):]

    def rest(self, timeout=None):
        """Everything still to come, up to the end of the stream."""
        self._wait(lambda: False, "the end of the stream", timeout)
        rest, self.pending = self.pending, b""
        return rest

    def so_far(self, within=0):
        """What has come and not been taken, waiting up to `within` seconds
        for the end of the stream."""
        deadline = time.monotonic() + within
        while not self.closed:
            left = deadline - time.monotonic()
            if left <= 0 and self.chunks.empty():
                break
            self._take(max(left, 0))
        return self.pending


class Session:
    """The program running while a test talks to it: the test writes the
    answers to its standard input one at a time and waits for what it writes
    (Stream). On pipes; with `terminal`, its three standard streams are one
    pseudo-terminal, whose screen is `stdout` (and `stderr` is None).
    preexec_fn and env go to the child as subprocess takes them. The
    program is killed at the end of the `with` block, or of the test, if it
    still runs then."""

    def __init__(self, test, command=None, preexec_fn=None, terminal=False, env=None):
        self.module = type(test).__module__
        if self.module in ran_out:
            raise AssertionError(f"not started: a wait of an earlier test in {self.module} ran out, and a program "
                                 f"that did not answer then is not waited for again ({ran_out[self.module]})")
        command = list(command or program_command())
        self.master = None
        self.stderr = None
        self.closed = False
        if terminal:
            import pty  # only where there are pseudo-terminals

            self.master, slave = pty.openpty()
            try:
                self.process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                                                start_new_session=True, preexec_fn=preexec_fn, env=env)
            finally:
                # The screen reaches its end when the program's copies close.
                os.close(slave)
            test.addCleanup(self.close)
            self.stdout = Stream(self.master, "the terminal", self)
        else:
            self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE, preexec_fn=preexec_fn, env=env)
            test.addCleanup(self.close)
            self.stdout = Stream(self.process.stdout.fileno(), "standard output", self)
            self.stderr = Stream(self.process.stderr.fileno(), "standard error", self)

    def send(self, data):
        """Writes `data` to the program's standard input (typed, on a
        terminal). An answer fits in the pipe's buffer, so this never waits
        for the program to read it."""
        try:
            if self.master is not None:
                os.write(self.master, data)
            else:
                self.process.stdin.write(data)
                self.process.stdin.flush()
        except OSError as error:  # BrokenPipeError: the program has closed it, or ended
            shown = data if len(data) <= 80 else data[:80] + b"..."
            raise AssertionError(f"could not send {shown!r}: {error}; {self.describe(settle=True)}") from None

    def answer(self, text):
        self.send(text.encode() + b"\n")

    def end_input(self):
        self.process.stdin.close()

    def expect(self, expected, timeout=None):
        self.stdout.expect(expected, timeout)

    def wait(self, timeout=None):
        """The program's status once it has ended."""
        seconds = WAIT_TIMEOUT if timeout is None else timeout
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            message = f"the program did not end within {seconds:g} s; {self.describe()}"
            raise self.timed_out(timeout, message) from None

    def timed_out(self, timeout, message):
        """The failure of a wait that ran out; one that ran out WAIT_TIMEOUT
        (`timeout` None) also stops the module."""
        if timeout is None:
            ran_out.setdefault(self.module, message)
        return AssertionError(message)

    def describe(self, settle=False):
        """How the program stands, for a failure message: its status, or that
        it still runs, and what standard error holds so far. With `settle`
        (its output has ended), it is given a moment to be reaped."""
        status = self.process.poll()
        if status is None and settle:
            try:
                status = self.process.wait(timeout=SETTLE_SECONDS)
            except subprocess.TimeoutExpired:
                pass
        text = "the program is still running" if status is None else "the program " + status_text(status)
        if self.stderr is not None:
            text += f"; standard error so far: {tail(self.stderr.so_far(SETTLE_SECONDS if status is not None else 0))!r}"
        return text

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self.closed:
            return
        self.closed = True
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        streams = [self.stdout] + ([self.stderr] if self.stderr else [])
        for stream in streams:
            stream.pump.join(DRAIN_SECONDS)
        # A descriptor is closed only once its reader has stopped: closed
        # under a blocked read, its number could be reused and read from.
        pumps_done = all(not stream.pump.is_alive() for stream in streams)
        if self.master is not None:
            if pumps_done:
                os.close(self.master)
            return
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        if pumps_done:
            self.process.stdout.close()
            self.process.stderr.close()
