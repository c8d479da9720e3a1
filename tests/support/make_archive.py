#!/usr/bin/env python3
"""Writes the files below a folder into an archive, for the archive tests.

  make_archive.py KIND ARCHIVE FOLDER [ORDER]

KIND is zip-stored, zip-deflate, zip-bzip2, zip-lzma, tar, tar.gz, tar.bz2
or tar.xz; ORDER is fwd (the entries sorted, the default) or rev (the other
way round: a cue sheet after its tracks).
"""

import os
import sys
import tarfile
import zipfile

kind, out, folder = sys.argv[1:4]
order = sys.argv[4] if len(sys.argv) > 4 else "fwd"
names = sorted((os.path.relpath(os.path.join(r, f), folder)
                for r, _, fs in os.walk(folder) for f in fs), reverse=order == "rev")
zips = {"zip-stored": zipfile.ZIP_STORED, "zip-deflate": zipfile.ZIP_DEFLATED,
        "zip-bzip2": zipfile.ZIP_BZIP2, "zip-lzma": zipfile.ZIP_LZMA}
if kind in zips:
    with zipfile.ZipFile(out, "w", zips[kind]) as z:
        for n in names:
            z.write(os.path.join(folder, n), n)
else:
    mode = {"tar": "w", "tar.gz": "w:gz", "tar.bz2": "w:bz2", "tar.xz": "w:xz"}[kind]
    with tarfile.open(out, mode) as t:
        for n in names:
            t.add(os.path.join(folder, n), n)
