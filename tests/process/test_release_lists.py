"""The released CPUs as the documents list them for their readers: the
README's table of which package and archive fit a machine, and the table of
doc/platforms.md's Other CPUs, against scripts/lib/cpus.sh, the list that the
release and the CPU suite go by. A CPU added there and not in a document, or
the other way round, fails here. No program runs.
"""

import pathlib
import re
import subprocess
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
# This machine's CPU, which a release holds besides those of cpus.sh.
NATIVE = ("x86_64", "amd64")


def released_cpus():
    """{CPU name as the release files use it: Debian architecture}."""
    listed = subprocess.run(["bash", "-c", 'source scripts/lib/cpus.sh && printf "%s\\n" "${released_cpus[@]}"'],
                            cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    return dict([NATIVE] + [tuple(entry.split(":")) for entry in listed])


def table_after(path, heading_cells):
    """The rows (lists of cells, backquotes taken off) of the Markdown table
    of `path` whose heading row starts with `heading_cells`."""
    rows, inside = [], False
    for line in (ROOT / path).read_text(encoding="utf-8").split("\n"):
        cells = [cell.strip().strip("`") for cell in line.strip().strip("|").split("|")]
        if not inside:
            inside = line.startswith("|") and cells[:len(heading_cells)] == heading_cells
        elif not line.startswith("|"):
            break
        elif not re.fullmatch(r"[-: ]*", "".join(cells)):
            rows.append(cells)
    if not rows:
        raise AssertionError(f"{path} has no table headed {heading_cells}")
    return rows


def names(cells):
    """The names a cell gives: "armhf or armel" gives both."""
    return {name for cell in cells for name in cell.split(" or ")}


class ReleaseListsTest(unittest.TestCase):
    def test_the_readme_names_each_released_package_and_archive(self):
        cpus = released_cpus()
        rows = table_after("README.md", ["uname -m", "Debian package", "Linux archive"])
        self.assertEqual(names(row[1] for row in rows), set(cpus.values()), "README.md: the packages")
        self.assertEqual(names(row[2] for row in rows), set(cpus), "README.md: the archives")

    def test_the_platforms_table_has_each_other_cpu(self):
        cpus = set(released_cpus()) - {NATIVE[0]}
        rows = table_after("doc/platforms.md", ["CPU", "Why it is tested"])
        self.assertEqual(sorted(row[0] for row in rows), sorted(cpus), "doc/platforms.md: the rows of Other CPUs")


if __name__ == "__main__":
    unittest.main()
