#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""debian/copyright gives every file of the source the licence its SPDX line names.

  copyright_test.py SOURCE_DIR

For each file git knows of with an SPDX-License-Identifier line near its top, the last
Files stanza of debian/copyright whose patterns match the file's path (as the
machine-readable copyright format reads them: * matches any characters, / included)
has to name that licence, under Debian's name for it (Expat for MIT). Skipped (77)
outside a git checkout, which alone knows which files are ours.
"""

import fnmatch
import re
import subprocess
import sys

DEBIAN_NAMES = {"MIT": "Expat"}
SKIP = 77


def stanzas(text):
    """The Files stanzas as (patterns, licence), in the order of the file."""
    found = []
    for paragraph in re.split(r"\n\s*\n", text):
        fields, name = {}, None
        for line in paragraph.splitlines():
            if line[:1] in (" ", "\t"):
                if name:
                    fields[name] += "\n" + line.strip()
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        if "Files" in fields:
            licence = fields.get("License", "").split("\n")[0].strip()
            found.append((fields["Files"].split(), licence))
    return found


def spdx_of(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            head = [file.readline() for _ in range(3)]
    except OSError:
        return None
    for line in head:
        match = re.search(r"SPDX-License-Identifier:\s*([A-Za-z0-9.+-]+)", line)
        if match:
            return match.group(1)
    return None


def main(source):
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0:
        print("skipped: not a git checkout")
        return SKIP
    with open("%s/debian/copyright" % source, encoding="utf-8") as file:
        rules = stanzas(file.read())
    failures = []
    for path in listed.stdout.decode().split("\0"):
        spdx = spdx_of("%s/%s" % (source, path)) if path else None
        if not spdx:
            continue
        given = None
        for patterns, licence in rules:
            if any(fnmatch.fnmatchcase(path, pattern) for pattern in patterns):
                given = licence
        wanted = DEBIAN_NAMES.get(spdx, spdx)
        if given != wanted:
            failures.append("%s: SPDX says %s, debian/copyright gives %s" % (path, spdx, given))
    for failure in failures:
        print("FAIL: %s" % failure)
    if not failures:
        print("ok: debian/copyright gives every file the licence its SPDX line names")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
