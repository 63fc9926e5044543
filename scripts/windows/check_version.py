"""Checks the version resource of a Windows program against the project's
version: the fixed file and product versions, and the FileVersion,
ProductVersion and ProductName strings that the file's properties show.

    python3 check_version.py PROGRAM.exe VERSION
"""

import re
import struct
import sys

FIXED_FILE_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def string_value(image, key):
    """The value of `key` in the resource's StringFileInfo (UTF-16LE, each
    part ending in a NUL and padded to four bytes)."""
    match = re.search(re.escape(key.encode("utf-16-le")) + rb"\0\0(?:\0\0)?((?:[^\0].|\0[^\0])*)\0\0", image, re.S)
    return match.group(1).decode("utf-16-le") if match else None


def main():
    program, version = sys.argv[1], sys.argv[2]
    image = open(program, "rb").read()
    wanted = [int(part) for part in version.split(".")] + [0]
    faults = []
    at = image.find(FIXED_FILE_INFO_SIGNATURE)
    if at < 0:
        faults.append("no version resource")
    else:
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", image, at + 8)
        for name, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
            found = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
            if found != wanted:
                faults.append(f"{name} version {'.'.join(map(str, found))}")
    for key, value in (("FileVersion", version), ("ProductVersion", version), ("ProductName", "search_driver")):
        found = string_value(image, key)
        if found != value:
            faults.append(f"{key} {found!r}, not {value!r}")
    if faults:
        sys.exit(f"{program}: " + "; ".join(faults))
    print(f"{program}: version resource {version}")


if __name__ == "__main__":
    main()
