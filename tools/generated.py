"""The command line of the scripts that make a data file of the repository:
"SCRIPT FILE" writes the file, "SCRIPT --check FILE" fails when the file
differs from what the script makes (a test runs that)."""

import os
import sys


def write_or_check(make, usage):
    """make() gives the file's bytes or text (UTF-8); usage is printed on a
    wrong command line."""
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 1:
        sys.exit(usage)
    data = make()
    if isinstance(data, str):
        data = data.encode("utf-8")
    if check:
        with open(args[0], "rb") as f:
            if f.read() != data:
                sys.exit("%s differs from what tools/%s makes" % (args[0], os.path.basename(sys.argv[0])))
        return
    with open(args[0], "wb") as f:
        f.write(data)
