"""Writes a zip archive of a folder that is the same bytes on every run:
names sorted, every entry stamped with SOURCE_DATE_EPOCH (UTC), the modes of
the files as they are, no extra fields.

    python3 make_zip.py FOLDER OUTPUT.zip

The archive holds FOLDER itself, so it unpacks into one folder.
"""

import os
import pathlib
import sys
import time
import zipfile


def main():
    folder, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    # Zip times are local times of two-second resolution; the archive's are the
    # commit's time in UTC, which is no earlier than 1980.
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    paths = sorted([folder, *folder.rglob("*")], key=lambda path: path.relative_to(folder.parent).as_posix())
    with zipfile.ZipFile(output, "w") as archive:
        for path in paths:
            name = path.relative_to(folder.parent).as_posix()
            if path.is_dir():
                info = zipfile.ZipInfo(name + "/", stamp)
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info = zipfile.ZipInfo(name, stamp)
                info.external_attr = (path.stat().st_mode & 0xFFFF) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, path.read_bytes(), compresslevel=9)


if __name__ == "__main__":
    main()
