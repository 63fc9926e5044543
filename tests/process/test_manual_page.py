"""The manual page, doc/search_driver.1.in, against the program.

What the page shows a user is run here, so that the page cannot drift from
the program. The module relies on the markup that the comment at the top of
the page states: the literal displays of DESCRIPTION are texts of the
dialogue, the column lists of INTEGER SYNTAX pair an answer with its value,
the literal displays of EXAMPLES are sessions, and the limits stated in words
are found by their phrases.

The README's sessions, indented blocks that start with "$ cat answers" or
"$ search_driver", are read and run as well: the first as a session of the
page with a file of answers, the second as a terminal's screen, where every
line that is no text of the program is what the user typed, and the search
question's line ends with the answer typed after it.

The WINDOWS section's session at cmd runs with the file of answers that its
PowerShell line writes: natively as the program itself, and under Wine
(SEARCH_DRIVER_TARGET=windows) in Wine's cmd, command for command, together
with each "cmd /c" command the section shows and the sessions of EXAMPLES as
cmd reads them.

A report is compared to the byte, its place included: a change that moves
the raising statement fails here until the page shows the place the program
writes. A place named anywhere else on the page or in the README must be one
that a session shows, so that none escapes that comparison.

The page source is read with a small un-escaper that knows only the roff
escapes the page uses and fails on any other, so that nothing the page
shows can pass through the test misread.
"""

import os
import pathlib
import re
import shlex
import shutil
import tempfile
import unittest
from dataclasses import dataclass

import harness
from harness import lines
import texts
from texts import BANNER, COUNT_Q, DATA_ERROR, DISCARD_LIMIT, ELEMENTS_Q, FOUND, NOT_FOUND, SEARCH_Q, ended

PAGE = pathlib.Path(__file__).resolve().parents[2] / "doc" / "search_driver.1.in"
README = PAGE.parents[1] / "README.md"

# The roff escapes the page may use, and the text each stands for.
ESCAPES = {
    "\\-": "-",
    "\\&": "",
    "\\e": "\\",
    "\\ ": " ",
    "\\(aq": "'",
    "\\(dq": '"',
}
BOLD, ROMAN = "\\fB", "\\fP"

# What stands in place of the location tag of a report: the base name of a
# source file, ":" and a line number.
PLACE = re.compile(r"[\w.+-]+:[0-9]+")
# A location tag in running text.
PLACE_IN_TEXT = re.compile(r"[\w+-]+\.(?:cpp|h):[0-9]+")


class PageError(Exception):
    """The page source does not follow the markup this module reads."""


def unescape(text, where, fonts=False):
    """`text` with its escapes resolved. With `fonts`, returns a list of
    (text, bold) pieces and accepts \\fB and \\fP; without, a string, and a
    font escape is as unknown as any other."""
    pieces = []
    current = []
    bold = False
    at = 0
    while at < len(text):
        if text[at] != "\\":
            current.append(text[at])
            at += 1
            continue
        for escape, meaning in ESCAPES.items():
            if text.startswith(escape, at):
                current.append(meaning)
                at += len(escape)
                break
        else:
            font = next((f for f in (BOLD, ROMAN) if text.startswith(f, at)), None)
            if not fonts or font is None:
                raise PageError(f"{where}: unknown escape in {text!r}")
            if (font == BOLD) == bold:
                raise PageError(f"{where}: {font} where the font is already {'bold' if bold else 'roman'}")
            pieces.append(("".join(current), bold))
            current = []
            bold = font == BOLD
            at += len(font)
    if bold:
        raise PageError(f"{where}: bold is not ended on its line")
    pieces.append(("".join(current), bold))
    if not fonts:
        return pieces[0][0]
    return [piece for piece in pieces if piece[0]]


def source_lines():
    """The page's lines as (line number, text), comments left out and
    continued lines joined."""
    result = []
    pending = None
    for number, line in enumerate(PAGE.read_text(encoding="ascii").split("\n"), start=1):
        if pending is not None:
            line = pending[1] + line
            number = pending[0]
            pending = None
        if line.startswith('.\\"'):
            continue
        trailing = len(line) - len(line.rstrip("\\"))
        if trailing % 2:
            pending = (number, line[:-1])
            continue
        result.append((number, line))
    if pending is not None:
        raise PageError(f"line {pending[0]}: continued past the end of the page")
    return result


def sections():
    """{section name: [(line number, text), ...]} for every .Sh of the page."""
    result = {}
    current = None
    for number, line in source_lines():
        if line.startswith(".Sh "):
            current = result.setdefault(unescape(line[4:], f"line {number}"), [])
        elif current is not None:
            current.append((number, line))
    return result


def displays(section_lines):
    """The literal displays of a section: for each, the line number of its
    .Bd and its lines as written in the source."""
    result = []
    inside = None
    for number, line in section_lines:
        if inside is None:
            if re.match(r"\.Bd\s+-literal\b", line):
                inside = (number, [])
                result.append(inside)
            continue
        if line == ".Ed":
            inside = None
        elif line.startswith((".", "'")):
            raise PageError(f"line {number}: a request or macro inside a literal display")
        else:
            inside[1].append((number, line))
    if inside is not None:
        raise PageError(f"line {inside[0]}: a literal display is not ended")
    return result


def column_rows(section_lines):
    """The .It lines of the column lists of a section."""
    rows = []
    inside = False
    for number, line in section_lines:
        if re.match(r"\.Bl\s+-column\b", line):
            inside = True
        elif line == ".El":
            inside = False
        elif inside and line.startswith(".It"):
            rows.append((number, line))
    return rows


def page_section(name):
    found = sections()
    if name not in found:
        raise PageError(f"the page has no section {name}")
    return found[name]


def integer_examples():
    """(answer, value or None for a rejected answer, line number) of every row
    of the integer syntax tables."""
    examples = []
    for number, row in column_rows(page_section("INTEGER SYNTAX")):
        where = f"line {number}"
        if re.fullmatch(r"\.It Em .* Ta Em .*", row):
            continue
        match = re.fullmatch(r"\.It Li (\S+) Ta (.+)", row)
        if not match or '"' in row:
            raise PageError(f"{where}: not a row of the form '.It Li ANSWER Ta VALUE': {row!r}")
        answer = unescape(match[1], where)
        value = unescape(match[2], where)
        if re.fullmatch(r"-?[0-9]+", value):
            examples.append((answer, int(value), number))
        elif value.startswith("rejected"):
            examples.append((answer, None, number))
        else:
            raise PageError(f"{where}: the value is neither a decimal number nor a rejection: {value!r}")
    return examples


def split_template(make):
    """The text before and after the field of a text that `make` builds
    around a field, without its line end."""
    before, after = make("\0").rstrip("\n").split("\0")
    return before, after


def dialogue_text_kind(line, where):
    """Which text of the dialogue `line` quotes; PageError when it quotes
    none of them exactly."""
    fixed = {text.rstrip("\n"): text for text in (BANNER, COUNT_Q, ELEMENTS_Q, SEARCH_Q, DATA_ERROR,
                                                  NOT_FOUND, texts.CLOSING)}
    if line in fixed:
        return fixed[line]
    # (kind, the text around the field, the field's width, whether the number
    # is one the program writes there)
    numbered = [
        ("the result line", split_template(lambda field: FOUND + field), 2, lambda n: 1 <= n <= 10),
        ("the range message", split_template(texts.out_of_range), 4, lambda n: not 0 <= n <= 10),
    ]
    for kind, (before, after), width, possible in numbered:
        if line.startswith(before) and line.endswith(after) and len(line) >= len(before) + len(after):
            field = line[len(before): len(line) - len(after)]
            if not re.fullmatch(r" *-?[0-9]+", field):
                raise PageError(f"{where}: {kind} with {field!r} where the number stands: {line!r}")
            number = int(field)
            if field != f"{number:>{width}}":
                raise PageError(f"{where}: {kind} with {number} not right-justified in {width} columns: {line!r}")
            if not possible(number):
                raise PageError(f"{where}: {kind} with {number}, which the program never writes there")
            return kind
    raise PageError(f"{where}: not a text the program writes: {line!r}")


@dataclass
class Session:
    """A session of the EXAMPLES section: the answers, and what the program
    must do with them."""

    name: str
    stdin: str
    stdin_kind: str  # "file" for a file of answers, "pipe" for typed ones
    stdout: str
    report: tuple  # (kind, place) of the report on standard error, or None
    status: int


def file_session(start, rows):
    """A session with a file of answers: "$ cat answers", the answers,
    "$ search_driver < answers", what the terminal shows, and optionally
    "$ echo $?" with the status."""
    shown_lines = [unescape(line, f"line {number}") for number, line in rows]
    where = f"the session at line {start}"
    commands = [at for at, text in enumerate(shown_lines) if text.startswith("$ ")]
    names = [shown_lines[at] for at in commands]
    if names not in (["$ cat answers", "$ search_driver < answers"],
                     ["$ cat answers", "$ search_driver < answers", "$ echo $?"]):
        raise PageError(f"{where}: the commands {names} are not a session this test can run")
    answers = shown_lines[1:commands[1]]
    shown, report, status = report_and_status(shown_lines[commands[1] + 1:], where)
    return Session(where, "".join(answer + "\n" for answer in answers), "file",
                   "".join(line + "\n" for line in shown), report, status)


def terminal_session(start, rows):
    """A session on a terminal: "$ search_driver", then what the terminal
    shows, where what the user types is in bold at the end of its line."""
    where = f"the session at line {start}"
    typed = []
    written = []
    for number, line in rows[1:]:
        pieces = unescape(line, f"line {number}", fonts=True)
        bold = [text for text, is_bold in pieces if is_bold]
        if bold:
            if len(bold) > 1 or not pieces[-1][1]:
                raise PageError(f"line {number}: typed text must be one bold piece at the end of its line")
            # The line end after it is the echo of the user's Enter.
            typed.append(bold[0] + "\n")
            written.extend(text for text, is_bold in pieces[:-1])
        else:
            written.append("".join(text for text, _ in pieces) + "\n")
    if not typed:
        raise PageError(f"{where}: a terminal session with nothing typed")
    return Session(where, "".join(typed), "pipe", "".join(written), None, 0)


def example_sessions():
    result = []
    for start, rows in displays(page_section("EXAMPLES")):
        first = unescape(rows[0][1], f"line {rows[0][0]}") if rows else ""
        if first == "$ cat answers":
            result.append(file_session(start, rows))
        elif first == "$ search_driver":
            result.append(terminal_session(start, rows))
        else:
            raise PageError(f"line {start}: an example display that is no session this test can run")
    return result


def report_and_status(shown, where):
    """Splits the end of a screen: the report, an empty line and "raised
    KIND : PLACE", and "$ echo $?" with the status. Returns what is left of
    the screen, the report ((kind, place), or None) and the status."""
    status = 0
    if "$ echo $?" in shown:
        at = shown.index("$ echo $?")
        rest = shown[at + 1:]
        if len(rest) != 1 or not re.fullmatch(r"[0-9]+", rest[0]):
            raise PageError(f"{where}: '$ echo $?' must be followed by the status alone")
        status = int(rest[0])
        shown = shown[:at]
    report = None
    if shown and shown[-1].startswith("raised "):
        match = re.fullmatch(r"raised (\S+) : (\S+)", shown[-1])
        if len(shown) < 2 or shown[-2] != "" or not match or not PLACE.fullmatch(match[2]):
            raise PageError(f"{where}: a report is an empty line and 'raised KIND : PLACE'")
        report = (match[1], match[2])
        shown = shown[:-2]
    return shown, report, status


def readme_terminal_session(start, rows):
    """A README session at a terminal: "$ search_driver", then the screen,
    each typed answer on a line of its own or after the search question."""
    where = f"the session at line {start}"
    shown, report, status = report_and_status([line for _, line in rows[1:]], where)
    typed, written = [], []
    for line in shown:
        if line.startswith(SEARCH_Q) and line != SEARCH_Q:
            written.append(SEARCH_Q)
            typed.append(line[len(SEARCH_Q):] + "\n")
            continue
        try:
            if line:
                dialogue_text_kind(line, where)
            written.append(line + "\n")
        except PageError:
            typed.append(line + "\n")
    return Session(where, "".join(typed), "pipe", "".join(written), report, status)


def readme_sessions():
    """The README's sessions: every block indented by four blanks whose
    first line is "$ cat answers" or "$ search_driver", with its empty lines
    but the last."""
    blocks = []
    for number, line in enumerate(README.read_text(encoding="utf-8").split("\n"), start=1):
        if line in ("    $ cat answers", "    $ search_driver"):
            blocks.append([])
        elif not blocks or not (line.startswith("    ") or line == ""):
            if blocks and blocks[-1] is not None:
                blocks.append(None)
            continue
        if blocks[-1] is not None:
            blocks[-1].append((number, line[4:]))
    result = []
    for rows in filter(None, blocks):
        while rows[-1][1] == "":
            rows.pop()
        if rows[0][1] == "$ cat answers":
            session = file_session(rows[0][0], rows)
        else:
            session = readme_terminal_session(rows[0][0], rows)
        session.name = "README.md: " + session.name
        result.append(session)
    return result


def prose(lines_read=None):
    """The page's words (or those of `lines_read`, (number, text) pairs),
    for what it states in words: text lines and the arguments of macro
    lines, unescaped and joined by blanks."""
    words = []
    for number, line in source_lines() if lines_read is None else lines_read:
        if line.startswith("."):
            line = line.partition(" ")[2]
        words.append(unescape(line, f"line {number}", fonts=True))
    return " ".join(" ".join(text for text, _ in pieces) for pieces in words)


def stated_limit(phrase):
    """N of every "<phrase with N>" in the page's words; all must agree."""
    found = {int(n) for n in re.findall(phrase, re.sub(r"\s+", " ", prose()))}
    if len(found) != 1:
        raise PageError(f"the page states {phrase!r} {len(found)} different ways: {sorted(found)}")
    return found.pop()


# The PowerShell line that writes the WINDOWS section's file of answers.
SET_CONTENT = re.compile(r"Set-Content -Encoding Ascii answers\.txt (\S+)")
# What the section's session at cmd types at the prompt.
CMD_PROMPT = "> "


def windows_answers():
    """The bytes of the file of answers that the WINDOWS section's PowerShell
    line writes: each value of the list on a line of its own, every line
    ended with CR LF, as Set-Content writes an array of strings."""
    lists = SET_CONTENT.findall(re.sub(r"\s+", " ", prose(page_section("WINDOWS"))))
    if len(lists) != 1:
        raise PageError(f"the WINDOWS section shows {len(lists)} Set-Content lines, not one")
    if not re.fullmatch(r"-?[0-9]+(,-?[0-9]+)*", lists[0]):
        raise PageError(f"Set-Content's list {lists[0]!r} is not of integers that PowerShell writes as they are")
    return "".join(value + "\r\n" for value in lists[0].split(",")).encode("ascii")


def windows_cmd_session():
    """The WINDOWS section's one literal display, a session at cmd: a list of
    (command, the lines it writes)."""
    found = displays(page_section("WINDOWS"))
    if len(found) != 1:
        raise PageError(f"the WINDOWS section has {len(found)} literal displays, not one session at cmd")
    start, rows = found[0]
    steps = []
    for number, line in rows:
        text = unescape(line, f"line {number}")
        if text.startswith(CMD_PROMPT):
            steps.append((text[len(CMD_PROMPT):], []))
        elif not steps:
            raise PageError(f"line {start}: the session at cmd does not start with a command")
        else:
            steps[-1][1].append(text)
    return steps


def windows_cmd_commands():
    """Every command that the WINDOWS section's running text gives for cmd
    to run, "cmd /c ..." as PowerShell types it."""
    quoted = [unescape(line[len(".Ql "):], f"line {number}") for number, line in page_section("WINDOWS")
              if line.startswith(".Ql cmd ")]
    if not quoted:
        raise PageError("the WINDOWS section shows no cmd /c command")
    return quoted


def to_wine_path(path):
    """A path of this machine as Wine's programs name it, on its drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


def run_at_cmd(answers, commands):
    """Runs `commands` in Wine's cmd, one a line of a batch file, in a folder
    that holds the program, as its archive unpacks, and `answers` as
    answers.txt; returns the Run of cmd."""
    program = pathlib.Path(shlex.split(os.environ["SEARCH_DRIVER"])[-1])
    launcher = shlex.split(os.environ.get("PROGRAM_LAUNCHER", ""))
    with tempfile.TemporaryDirectory(prefix="search_driver_cmd.") as folder:
        folder = pathlib.Path(folder)
        shutil.copy(program, folder / "search_driver.exe")
        (folder / "answers.txt").write_bytes(answers)
        # Each line is read when it runs, so %ERRORLEVEL% is the status of
        # the line before, as at the prompt.
        script = ["@echo off", f"cd /d {to_wine_path(folder)}"] + commands
        (folder / "session.bat").write_bytes("".join(line + "\r\n" for line in script).encode("ascii"))
        return harness.run(b"", command=launcher + ["cmd", "/c", to_wine_path(folder / "session.bat")])


class ManualPageTest(harness.RunChecks, unittest.TestCase):
    def test_the_quoted_texts_are_the_dialogues_own(self):
        kinds = set()
        for _, rows in displays(page_section("DESCRIPTION")):
            for number, line in rows:
                kinds.add(dialogue_text_kind(unescape(line, f"line {number}"), f"line {number}"))
        every_text = {BANNER, COUNT_Q, ELEMENTS_Q, SEARCH_Q, DATA_ERROR, NOT_FOUND, texts.CLOSING,
                      "the result line", "the range message"}
        self.assertEqual(every_text - kinds, set(), "texts of the dialogue the page does not quote")

    def test_every_integer_example_has_its_stated_value(self):
        examples = integer_examples()
        self.assertTrue(any(value is not None for _, value, _ in examples), "no accepted answer on the page")
        self.assertTrue(any(value is None for _, value, _ in examples), "no rejected answer on the page")
        for answer, value, number in examples:
            with self.subTest(answer, line=number):
                if value is None:
                    # Rejected as the one element, then read again from the next line.
                    self.assert_normal_run(f"1\n{answer}\n0\n0\n",
                                           BANNER + COUNT_Q + ELEMENTS_Q + DATA_ERROR + SEARCH_Q
                                           + ended(FOUND + " 1"))
                else:
                    # The one element; its value must be found, and nothing may
                    # be left of its line for the search question to meet.
                    self.assert_normal_run(f"1\n{answer}\n{value}\n",
                                           BANNER + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 1"))

    def test_every_example_session_runs_as_shown(self):
        sessions = example_sessions()
        self.assertTrue(any(s.stdin_kind == "file" for s in sessions), "no session with a file of answers")
        readme = readme_sessions()
        self.assertTrue(readme, "no sample session in README.md")
        for session in sessions + readme:
            with self.subTest(session.name):
                result = harness.run(session.stdin.encode("latin-1"), stdin_kind=session.stdin_kind)
                self.assertEqual(result.stdout, lines(session.stdout))
                if session.report is None:
                    self.assertEqual(result.stderr, b"")
                else:
                    shown = "raised {} : {}".format(*session.report)
                    self.assertEqual(result.stderr, lines(f"\n{shown}\n"),
                                     f"{session.name} shows {shown!r}; put the report the program writes there")
                self.assertEqual(result.status, session.status)

    def test_the_windows_session_runs_as_shown(self):
        """The file of answers that the PowerShell line writes, at cmd with
        the commands shown: the dialogue to its end."""
        answers = windows_answers()
        steps = windows_cmd_session()
        commands = [command for command, _ in steps]
        if harness.TARGET == "windows":
            result = run_at_cmd(answers, commands)
            self.assertEqual(result.stdout, lines("".join(line + "\n" for _, shown in steps for line in shown)))
            self.assertEqual(result.stderr, b"")
            self.assertEqual(result.status, 0)
            return
        # Natively, the program on the file as cmd's "<" gives it, and the
        # status that ERRORLEVEL holds after it.
        if commands != ["search_driver.exe < answers.txt", "echo %ERRORLEVEL%"]:
            raise PageError(f"the session at cmd runs {commands}, which this test runs only under Wine")
        shown, status = steps[0][1], steps[1][1]
        result = harness.run(answers, stdin_kind="file")
        self.assertEqual(result.stdout, lines("".join(line + "\n" for line in shown)))
        self.assertEqual(result.stderr, b"")
        self.assertEqual([str(result.status)], status)

    @unittest.skipUnless(harness.TARGET == "windows", "cmd runs under Wine, against the .exe")
    def test_the_cmd_commands_run_as_shown(self):
        """Each "cmd /c" command for PowerShell does what the session's
        program command does; each session of EXAMPLES, at cmd, writes what
        it shows, and ERRORLEVEL holds its status."""
        answers = windows_answers()
        steps = windows_cmd_session()
        for command in windows_cmd_commands():
            with self.subTest(command):
                result = run_at_cmd(answers, [command])
                self.assertEqual(result.stdout, lines("".join(line + "\n" for line in steps[0][1])))
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.status, 0)
        for session in example_sessions():
            if session.stdin_kind != "file":
                continue
            with self.subTest(session.name):
                result = run_at_cmd(session.stdin.encode("latin-1"),
                                    ["search_driver.exe < answers.txt", "echo %ERRORLEVEL%"])
                self.assertEqual(result.stdout, lines(session.stdout + f"{session.status}\n"))
                expected = "" if session.report is None else "\nraised {} : {}\n".format(*session.report)
                self.assertEqual(result.stderr, lines(expected))

    def test_every_place_named_is_one_a_session_shows(self):
        shown = {session.report[1] for session in example_sessions() + readme_sessions() if session.report}
        self.assertTrue(shown, "no session with a report")
        for name, text in (("the page", prose()), ("README.md", README.read_text(encoding="utf-8"))):
            for place in PLACE_IN_TEXT.findall(text):
                with self.subTest(name, place=place):
                    self.assertIn(place, shown, f"{name} names {place}, which no session's report checks")

    def test_the_discard_limit_is_the_programs(self):
        limit = stated_limit(r"at most ([0-9]+) characters")
        self.assertEqual(limit, DISCARD_LIMIT)
        after_rejection = COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(NOT_FOUND)
        # All of a line that long is thrown away; one character more is read
        # as the next answer, and rejected in its turn.
        self.assert_normal_run("x" * limit + "\n0\n1\n", BANNER + COUNT_Q + DATA_ERROR + after_rejection)
        self.assert_normal_run("x" * (limit + 1) + "\n0\n1\n",
                               BANNER + COUNT_Q + DATA_ERROR + COUNT_Q + DATA_ERROR + after_rejection)

    def test_the_longest_literal_is_the_programs(self):
        longest = stated_limit(r"literal of more than ([0-9]+) characters")
        # As long as that, the literal is judged by its value.
        self.assert_normal_run("1\n42\n" + "0" * (longest - 2) + "42\n",
                               BANNER + COUNT_Q + ELEMENTS_Q + SEARCH_Q + ended(FOUND + " 1"))
        # One more is rejected and taken to its end: with nothing after it, the
        # discard of the rejected line meets the end of the input at once, and
        # the run ends before the data message.
        self.assert_end_of_input("0\n" + "0" * (longest - 1) + "42",
                                 BANNER + COUNT_Q + ELEMENTS_Q + SEARCH_Q + "\n")


if __name__ == "__main__":
    unittest.main()
