"""Checks of a manual page, as groff and man-db read it.

man_page_check.py render PAGE
    groff formats PAGE without a warning (all of them on), and so does man-db's man.
man_page_check.py sections PAGE SECTION...
    PAGE has each SECTION, and man-db reads its NAME line as the page's own.
man_page_check.py options PAGE PROGRAM
    Every option PROGRAM --help prints (each word starting with "--") is one that PAGE's OPTIONS
    section describes, --help and --version among them; and PROGRAM --version names the version
    PAGE gives.
"""
import os
import re
import shutil
import subprocess
import sys


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def program_name(page):
    return os.path.basename(page).rsplit(".", 1)[0]


def render(page):
    groff = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", page],
                           capture_output=True, text=True)
    if groff.returncode != 0 or groff.stderr:
        fail(f"groff -man -ww (status {groff.returncode}):\n{groff.stderr}")
    if not is_man_db():
        return
    env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80")
    man = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=env)
    if man.returncode != 0 or man.stderr:
        fail(f"man --warnings -l (status {man.returncode}):\n{man.stderr}")


def is_man_db():
    if shutil.which("man") is None:
        return False
    version = subprocess.run(["man", "--version"], capture_output=True, text=True)
    return version.returncode == 0 and version.stdout.startswith("man ")


def plain_text(page):
    """The page as a reader sees it, in plain characters, lines unbroken and words whole."""
    groff = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=300n", "-rHY=0", page],
                           capture_output=True, text=True, check=True)
    return groff.stdout.splitlines()


def section(lines, name):
    """The lines of one section, without its heading; None where the page has no such section."""
    try:
        start = lines.index(name)
    except ValueError:
        return None
    body = []
    for line in lines[start + 1:]:
        if line and not line[0].isspace():  # the next heading
            break
        body.append(line)
    return body


def sections(page, wanted):
    lines = plain_text(page)
    missing = [name for name in wanted if section(lines, name) is None]
    if missing:
        headings = [line for line in lines if line and not line[0].isspace()]
        fail(f"{page} lacks the sections {missing}; it has {headings}")
    if not is_man_db():
        return
    # How apropos and whatis will know the page: "NAME - what it does".
    lexgrog = subprocess.run(["lexgrog", page], capture_output=True, text=True)
    said = lexgrog.stdout.strip()
    if lexgrog.returncode != 0 or not re.fullmatch(
            re.escape(page) + r': "' + re.escape(program_name(page)) + r' - [^"]+"', said):
        fail(f"man-db reads the NAME line of {page} as: {said or lexgrog.stderr.strip()}")


# A word of --help's text that starts with "--": "--" itself, or a long option.
LONG_OPTION = re.compile(r"(?<![\w-])--(?:[A-Za-z0-9][A-Za-z0-9-]*)?(?![\w-])")
# The options an item of OPTIONS stands for: those it starts with, such as "-h, --help".
ITEM_OPTIONS = re.compile(r"\s*((?:-[A-Za-z0-9]|--(?:[A-Za-z0-9][A-Za-z0-9-]*)?)(?:, (?:-[A-Za-z0-9]|--(?:[A-Za-z0-9][A-Za-z0-9-]*)?))*)(?=\s|$)")


def described_options(lines):
    options = set()
    for line in lines:
        match = ITEM_OPTIONS.match(line)
        if match:
            options.update(match.group(1).split(", "))
    return options


def run(program, option):
    # Neither needs a display, and moxel's are checked to need none.
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    result = subprocess.run([program, option], capture_output=True, text=True, env=env)
    if result.returncode != 0:
        fail(f"{program} {option} exited with status {result.returncode}:\n{result.stderr}")
    return result.stdout


def options(page, program):
    lines = plain_text(page)
    body = section(lines, "OPTIONS")
    if body is None:
        fail(f"{page} has no OPTIONS section")
    described = described_options(body)
    printed = set(LONG_OPTION.findall(run(program, "--help")))
    missing = sorted((printed | {"--help", "--version"}) - described)
    if missing:
        fail(f"{page}'s OPTIONS do not describe {missing}; they describe {sorted(described)}")
    # The page's version, from its heading: "moxel 1.10" as its source's .TH gives it.
    with open(page) as f:
        heading = next((l for l in f if l.startswith(".TH ")), "")
    version = re.search(r'"moxel ([^"]+)"', heading)
    if version is None:
        fail(f"{page} names no version in its .TH line: {heading.strip()}")
    said = run(program, "--version").strip()
    expected = f"{os.path.basename(program)} {version.group(1)}"
    if said != expected:
        fail(f"{program} --version says {said!r}; the page is of {expected!r}")


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("render", "sections", "options"):
        fail(__doc__)
    command, page, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    if command == "render" and not rest:
        render(page)
    elif command == "sections" and rest:
        sections(page, rest)
    elif command == "options" and len(rest) == 1:
        options(page, rest[0])
    else:
        fail(__doc__)
