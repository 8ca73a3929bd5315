"""The desktop entry as the desktop reads it.

desktop_entry_test.py validate ENTRY
    desktop-file-validate finds nothing to say about ENTRY.
desktop_entry_test.py gio ENTRY
    GIO, the library file managers and menus of GNOME and others open files with, given ENTRY in a
    data folder of its own: a file named x.cur is of a type the entry lists, the entry is among the
    applications for that type, its Exec asks for one path (%f), launching it with a file whose name
    holds a space and "ä" runs `moxel` with that one path, and with two files runs one `moxel` for
    each. A stand-in `moxel` records what it was given: this is about the entry, not about moxel.

Run with the system's Python, for which python3-gi is built.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def validate(entry):
    result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    said = (result.stdout + result.stderr).strip()
    if result.returncode != 0 or said:
        fail(f"desktop-file-validate (status {result.returncode}):\n{said}")


STAND_IN = """#!/bin/sh
# moxel as the desktop starts it: its arguments written down, each ended by NUL, in a file of
# this run's own.
printf '%s\\0' "$@" > "$MOXEL_ARGS/$$.part" && mv "$MOXEL_ARGS/$$.part" "$MOXEL_ARGS/$$"
"""


def runs_of_moxel(records, count):
    """The arguments of each of `count` runs of the stand-in, once they have all been recorded."""
    deadline = time.monotonic() + 10
    while len([n for n in os.listdir(records) if not n.endswith(".part")]) < count:
        if time.monotonic() > deadline:
            fail(f"the entry did not run moxel {count} time(s) within 10 s")
        time.sleep(0.02)
    runs = []
    for name in sorted(os.listdir(records)):
        with open(os.path.join(records, name), "rb") as f:
            runs.append(f.read().split(b"\0")[:-1])
        os.remove(os.path.join(records, name))
    return runs


def gio(entry):
    work = tempfile.mkdtemp(prefix="moxel-entry-")
    try:
        gio_in(entry, work)
    finally:
        shutil.rmtree(work)


def gio_in(entry, work):
    # A home of its own: the user's own entries and choices play no part.
    data = os.path.join(work, "data")
    applications = os.path.join(data, "applications")
    os.makedirs(applications)
    shutil.copy(entry, os.path.join(applications, "moxel.desktop"))
    subprocess.run(["update-desktop-database", applications], check=True)
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    stand_in = os.path.join(bin_dir, "moxel")
    with open(stand_in, "w") as f:
        f.write(STAND_IN)
    os.chmod(stand_in, 0o755)
    records = os.path.join(work, "runs")
    os.makedirs(records)
    os.environ.update({
        "HOME": work,
        "XDG_DATA_HOME": data,
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
        "MOXEL_ARGS": records,
    })
    # GIO reads the folders above when it is first asked: imported only now.
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio

    content_type, _ = Gio.content_type_guess("x.cur", None)
    try:
        info = Gio.DesktopAppInfo.new("moxel.desktop")
    except TypeError:  # PyGObject's word for a constructor that found nothing
        info = None
    if info is None:
        fail("GIO does not take moxel.desktop in " + applications)
    listed = info.get_supported_types()
    if content_type not in listed:
        fail(f"a .cur file is {content_type} to GIO; the entry lists {listed}")
    offered = [app.get_id() for app in Gio.AppInfo.get_all_for_type(content_type)]
    if "moxel.desktop" not in offered:
        fail(f"GIO's applications for {content_type} are {offered}, without moxel.desktop")

    # moxel takes one path: %f is the field code that has every launcher give it one, a path.
    from gi.repository import GLib
    _, exec_words = GLib.shell_parse_argv(info.get_commandline())
    codes = [w for w in exec_words if len(w) == 2 and w.startswith("%") and w != "%%"]
    if codes != ["%f"]:
        fail(f"the entry's Exec {info.get_commandline()!r} has the field codes {codes}, not %f alone")

    cursors = os.path.join(work, "my cursors")
    os.makedirs(cursors)
    paths = [os.path.join(cursors, name) for name in ("Zeiger für mich.cur", "second.cur")]
    for path in paths:
        with open(path, "wb") as f:
            f.write(b"\0\0\2\0")
    if not info.launch([Gio.File.new_for_path(paths[0])], None):
        fail("GIO could not launch the entry")
    runs = runs_of_moxel(records, 1)
    if runs != [[os.fsencode(paths[0])]]:
        fail(f"the entry ran moxel with {runs[0]}, not with the one path {os.fsencode(paths[0])}")
    # Two files at once: moxel takes one, so each gets a moxel of its own.
    if not info.launch([Gio.File.new_for_path(p) for p in paths], None):
        fail("GIO could not launch the entry with two files")
    runs = runs_of_moxel(records, 2)
    if sorted(runs) != sorted([[os.fsencode(p)] for p in paths]):
        fail(f"two files given to the entry ran moxel as {runs}, not once with each path")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("validate", "gio"):
        fail(__doc__)
    {"validate": validate, "gio": gio}[sys.argv[1]](sys.argv[2])
