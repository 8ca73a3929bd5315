"""The manual pages' checks, each shown to find the fault it is there for: a page made here is
passed whole, and refused with each fault put into it.

man_page_check_test.py CHECKER
"""
import os
import subprocess
import sys
import tempfile

GOOD = r""".TH TOOL 1 "December 2026" "moxel 1.10" "User Commands"
.SH NAME
tool \- do one thing
.SH SYNOPSIS
.B tool
.RB [ \-\-size
.IR N ]
.SH DESCRIPTION
Does one thing.
.SH OPTIONS
.TP
.BI \-\-size " N"
How big.
.TP
.BR \-h ", " \-\-help
The usage.
.TP
.B \-\-version
The version.
.SH EXIT STATUS
0 always.
"""

HELP = """#!/bin/sh
case "$1" in
--version) echo "tool 1.10" ;;
--help) echo "usage: tool [--size N]" ;;
*) exit 2 ;;
esac
"""

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"]

# (what is wrong, the check that must find it, the page, the program)
CASES = [
    ("nothing", None, GOOD, HELP),
    ("a macro groff does not know", "render", GOOD.replace("Does one thing.", ".XY\nDoes one thing."), HELP),
    ("an escape groff does not know", "render", GOOD.replace("one thing.", r"one \qthing."), HELP),
    ("a section missing", "sections", GOOD.replace(".SH EXIT STATUS\n0 always.\n", ""), HELP),
    ("a NAME line whatis cannot read", "sections", GOOD.replace(r"tool \- do", "tool does"), HELP),
    ("a NAME line of another program", "sections", GOOD.replace(r"tool \- do", r"other \- do"), HELP),
    ("an option --help prints, not described", "options", GOOD,
     HELP.replace("[--size N]", "[--size N] [--colour C]")),
    ("an option described only in passing", "options",
     GOOD.replace(".TP\n.BI \\-\\-size \" N\"\nHow big.\n", "Give \\-\\-size to say how big.\n"), HELP),
    ("no --version described", "options", GOOD.replace(".TP\n.B \\-\\-version\nThe version.\n", ""), HELP),
    ("another version than the program's", "options", GOOD.replace('"moxel 1.10"', '"moxel 1.9"'), HELP),
    ("a --help that fails", "options", GOOD, HELP.replace('echo "usage', 'exit 1; echo "usage')),
]


def check(checker, command, page, program):
    args = {"render": [], "sections": SECTIONS, "options": [program]}[command]
    return subprocess.run([sys.executable, checker, command, page] + args,
                          capture_output=True, text=True)


def main(checker):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for fault, finder, page_text, help_text in CASES:
            page = os.path.join(work, "tool.1")
            program = os.path.join(work, "tool")
            with open(page, "w") as f:
                f.write(page_text)
            with open(program, "w") as f:
                f.write(help_text)
            os.chmod(program, 0o755)
            for command in ("render", "sections", "options"):
                result = check(checker, command, page, program)
                expected = 1 if command == finder else 0
                if result.returncode != expected:
                    failures.append(f"{fault}: {command} exited with {result.returncode}, not "
                                    f"{expected}: {result.stderr.strip()}")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])
