"""Runs the built search_driver (or a probe program) as a real process.

SEARCH_DRIVER names the program: a path, or a command line such as
"wine /path/search_driver.exe" (split with shlex). SEARCH_DRIVER_LINE_END is
the line end the program's output files receive: "\n" (the default) or
"\r\n" where the C run time writes every line feed as CR LF.
SEARCH_DRIVER_TARGET is "linux" (the default) or "windows"; tests that only
make sense on one platform (a pseudo-terminal, /dev/full, signals) skip on
the other. PROBES_DIR holds the probe programs; PROGRAM_LAUNCHER (for example
"wine") and PROGRAM_SUFFIX (for example ".exe") say how to start them.
SEARCH_DRIVER_TIMEOUT (seconds, default 60) bounds each run and each wait for
output; a slow launcher such as Wine may need more. The build hands over the
program's own constants (build_constant).

SEARCH_DRIVER_SANITIZED is 1 in a build with the sanitizers, whose run time
may write warnings of its own to standard error.

SEARCH_DRIVER_EMULATOR is a command put in front of the program and of every
probe when they are built for another CPU, such as
"qemu-aarch64-static -L /usr/aarch64-linux-gnu". Unlike a launcher, qemu's
user-mode emulation is the program's own process: it has the program's
process id and makes the program's system calls one for one, so signals and
traced system calls reach the program as they would natively.
"""

import os
import re
import shlex
import signal
import subprocess
import tempfile
from dataclasses import dataclass

LINE_END = os.environ.get("SEARCH_DRIVER_LINE_END", "\n").encode().decode("unicode_escape").encode()
TARGET = os.environ.get("SEARCH_DRIVER_TARGET", "linux")
DEFAULT_TIMEOUT = float(os.environ.get("SEARCH_DRIVER_TIMEOUT", "60"))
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


def build_constant(name):
    """A constant of the program, as the build gives it: CTest's environment,
    or process-tests.env in the build folder for the scripts that run the
    tests without CTest."""
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set; run the tests through ctest")
    return int(value)


def probe_command(probe):
    """The command of a probe program built beside the tests (in PROBES_DIR)."""
    launcher = shlex.split(os.environ.get("PROGRAM_LAUNCHER", ""))
    suffix = os.environ.get("PROGRAM_SUFFIX", "")
    return launcher + EMULATOR + [os.path.join(os.environ["PROBES_DIR"], probe + suffix)]


def without_emulator_line(stderr, number):
    """Standard error of a run that signal `number` ended, less the one line
    that qemu writes of its own when a signal that dumps core kills the
    program it runs. Natively, and for anything else, it is left whole."""
    if not EMULATOR:
        return stderr
    line = f"qemu: uncaught target signal {int(number)} ({signal.strsignal(number)}) - core dumped\n".encode()
    return stderr[: -len(line)] if stderr.endswith(line) else stderr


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


@dataclass
class Run:
    stdout: bytes
    stderr: bytes
    status: int


def run(stdin_bytes, stdin_kind="pipe", command=None, timeout=DEFAULT_TIMEOUT, args=()):
    """Runs the program once with `stdin_bytes` as its standard input.

    stdin_kind "pipe" feeds a pipe (closed after the bytes, so the program
    then meets end of input); "file" gives it a regular file. Standard output
    and standard error are regular files, read back after the run.
    """
    command = list(command or program_command()) + list(args)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        if stdin_kind == "file":
            with tempfile.TemporaryFile() as source:
                source.write(stdin_bytes)
                source.seek(0)
                completed = subprocess.run(command, stdin=source, stdout=out, stderr=err, timeout=timeout)
        elif stdin_kind == "pipe":
            completed = subprocess.run(command, input=stdin_bytes, stdout=out, stderr=err, timeout=timeout)
        else:
            raise ValueError(stdin_kind)
        out.seek(0)
        err.seek(0)
        return Run(out.read(), err.read(), completed.returncode)
