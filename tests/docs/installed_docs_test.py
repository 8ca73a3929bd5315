"""The manual pages and the desktop entry as `cmake --install` installs them elsewhere than the
build was configured for: each page where man looks for it, naming the directories of the install
made (not of the one configured), and formatted without a warning; the entry where menus look.

installed_docs_test.py CMAKE BUILD CHECKER DATADIR LIBEXECDIR MANDIR ENTRY PAGE...
    DATADIR, LIBEXECDIR and MANDIR as GNUInstallDirs gave them; ENTRY the desktop entry's source,
    or "-" where the build installs none.
"""
import filecmp
import gzip
import os
import subprocess
import sys
import tempfile


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def under(prefix, directory):
    return directory if os.path.isabs(directory) else os.path.join(prefix, directory)


def main(cmake, build, checker, datadir, libexecdir, mandir, entry, pages):
    with tempfile.TemporaryDirectory() as work:
        # A prefix with a space in it, and staged under DESTDIR, as packages are made.
        prefix = os.path.join(work, "my prefix")
        stage = os.path.join(work, "stage")
        env = dict(os.environ, DESTDIR=stage)
        result = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                                capture_output=True, text=True, env=env)
        if result.returncode != 0:
            fail(f"cmake --install failed:\n{result.stdout}{result.stderr}")
        staged = lambda path: stage + path
        named = {
            "samples": os.path.join(under(prefix, datadir), "moxel", "samples"),
            "guardian": os.path.join(under(prefix, libexecdir), "moxel", "moxel-guardian"),
        }
        for page in pages:
            # Compressed as man pages are installed: gzip -9n, no name or time in the header.
            installed = staged(os.path.join(under(prefix, mandir), "man1", page + ".gz"))
            if not os.path.isfile(installed):
                fail(f"{page} is not installed at {installed}")
            with open(installed, "rb") as f:
                header = f.read(10)
            if header[3] != 0 or header[4:8] != bytes(4) or header[8] != 2:
                fail(f"the installed {page} is not compressed as gzip -9n compresses it")
            plain = os.path.join(work, page)
            with gzip.open(installed, "rt") as f, open(plain, "w") as out:
                out.write(f.read())
            with open(plain) as f:
                text = f.read().replace("\\-", "-")
            if "@" in text:
                fail(f"the installed {page} still holds a placeholder: "
                     + next(l for l in text.splitlines() if "@" in l))
            if named["samples"] not in text:
                fail(f"the installed {page} does not name the samples at {named['samples']}")
            if page == "moxel.1" and named["guardian"] not in text:
                fail(f"the installed {page} does not name the guardian at {named['guardian']}")
            render = subprocess.run([sys.executable, checker, "render", plain],
                                    capture_output=True, text=True)
            if render.returncode != 0:
                fail(f"the installed {page}: {render.stderr}")
        if entry != "-":
            installed = staged(os.path.join(under(prefix, datadir), "applications", "moxel.desktop"))
            if not os.path.isfile(installed) or not filecmp.cmp(entry, installed, shallow=False):
                fail(f"the desktop entry is not installed as it is written, at {installed}")


if __name__ == "__main__":
    if len(sys.argv) < 9:
        fail(__doc__)
    main(*sys.argv[1:8], sys.argv[8:])
