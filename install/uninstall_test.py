#!/usr/bin/env python3
"""An install into a prefix that other software uses already, removed again:
twice installed (the second over the first) and once removed, the prefix
holds what it held before, with the desktop's caches made anew without the
suite's file types and programs; every folder the install made is gone, and
none that was there before.

Usage: uninstall_test.py CMAKE BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

OTHER_DESKTOP = """[Desktop Entry]
Type=Application
Name=Other
Exec=other %f
MimeType=application/x-other;
"""
OTHER_MIME = """<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-other"><comment>Other</comment><glob pattern="*.oth"/></mime-type>
</mime-info>
"""
# What is there before: another program's entry, file type and icon, a link in bin/.
BEFORE = {"share/applications/other.desktop": OTHER_DESKTOP,
          "share/mime/packages/other.xml": OTHER_MIME,
          "share/icons/hicolor/48x48/apps/other.png": "png",
          "bin/other": "#!/bin/sh\n"}


def entries(root):
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root) + ("/" if name in dirs else ""))
    return found


def run(*command):
    r = subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if r.returncode != 0:
        raise SystemExit("%s failed:\n%s" % (" ".join(command), r.stdout.decode("utf-8", "replace")[-3000:]))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    cmake, build = sys.argv[1:]
    root = tempfile.mkdtemp(prefix="uninstall-")
    try:
        prefix = os.path.join(root, "prefix")
        for path, text in BEFORE.items():
            os.makedirs(os.path.dirname(os.path.join(prefix, path)), exist_ok=True)
            with open(os.path.join(prefix, path), "w") as f:
                f.write(text)
        run("update-mime-database", os.path.join(prefix, "share", "mime"))
        run("update-desktop-database", os.path.join(prefix, "share", "applications"))
        before = entries(prefix)
        for _ in range(2):
            run(cmake, "--install", build, "--prefix", prefix)
        installed = entries(prefix)
        if not {"lib/velmora/velmora", "share/icons/hicolor/16x16/apps/"} <= installed:
            raise SystemExit("the install is incomplete: %s" % sorted(installed)[:30])
        run(cmake, "-P", os.path.join(prefix, "lib", "velmora", "uninstall.cmake"))
        after = entries(prefix)
        failures = []
        if after - before:
            failures.append("left of the install: %s" % sorted(after - before))
        if before - after:
            failures.append("removed though there before: %s" % sorted(before - after))
        for cache in ("share/mime/globs2", "share/mime/mime.cache", "share/applications/mimeinfo.cache"):
            with open(os.path.join(prefix, cache), "rb") as f:
                text = f.read()
            if b"berechnung" in text or b"velmora" in text or b"tarsilo" in text:
                failures.append("%s still names the suite" % cache)
            if b"other" not in text:
                failures.append("%s lost the other program's type" % cache)
        if failures:
            raise SystemExit("\n".join(failures))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("removed without a trace")
    return 0


if __name__ == "__main__":
    sys.exit(main())
