#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES from the Debian packages' copyright files.

  tools/third-party-notices.py > THIRD-PARTY-NOTICES

For each library linked into the shipped programs it takes, from the
package's /usr/share/doc/PACKAGE/copyright, the paragraphs that cover the
library's own files (Copyright and License, with a licence text given in a
paragraph of its own resolved), so the notices say what Debian says.
"""

import os
import sys
import textwrap

DOC = "/usr/share/doc"

# Title, package, and for machine-readable copyright files the file patterns
# whose paragraphs apply (a paragraph is taken when its Files list holds one).
LIBRARIES = [
    ("zlib", "zlib1g", ["*"]),
    ("liblzma (XZ Utils)", "liblzma5", ["*"]),
    ("libFLAC", "libflac12", ["src/libFLAC/*", "src/libFLAC/md5.c"]),
    ("libogg", "libogg0", ["*"]),
    ("libzstd (Zstandard)", "libzstd1", ["*"]),
    ("libdeflate", "libdeflate0", ["*"]),
    ("libmd (SHA-256) (Linux build only)", "libmd0", ["*", "src/sha2.c"]),
    (
        "libarchive",
        "libarchive13",
        [
            "*",
            "libarchive/*",
            "libarchive/archive_read_support_filter_by_code.c",
            "libarchive/archive_write_set_format_cpio_binary.c",
            "libarchive/archive_blake2s_ref.c",
            "libarchive/archive_entry.c",
            "libarchive/archive_ppmd7.c",
            "libarchive/archive_random.c",
            "libarchive/archive_read_support_format_rar5.c",
            "libarchive/archive_windows.c",
            "libarchive/archive_write_add_filter_compress.c",
        ],
    ),
    ("libbz2 (bzip2)", "libbz2-1.0", ["*"]),
    ("liblz4 (LZ4) (Linux build only)", "liblz4-1", ["*", "lib/*"]),
    ("Nettle", "libnettle8", ["*"]),
    ("Expat (XML dats)", "libexpat1", ["*"]),
    ("libacl (Linux build only)", "libacl1", ["*"]),
    ("MinGW-w64 runtime (Windows build only)", "mingw-w64-common", ["*", "mingw-w64-crt/crt/*"]),
    (
        "winpthreads (Windows build only)",
        "mingw-w64-common",
        [
            "mingw-w64-libraries/winpthreads/*",
            "mingw-w64-libraries/winpthreads/include/pthread.h",
            "mingw-w64-libraries/winpthreads/src/clock.c",
            "mingw-w64-libraries/winpthreads/src/libgcc/dll_math.c",
        ],
    ),
]

# A licence choice the upstream offers: the note, and the licence taken.
CHOICES = {
    "libzstd1": (
        "Zstandard is offered under BSD-3-clause or GPL-2; it is used here under BSD-3-clause.",
        "BSD-3-clause",
    ),
}


def paragraphs(path):
    """The copyright file's paragraphs, each a list of (field, value lines)."""
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    result = []
    for block in blocks:
        fields = []
        for line in block.split("\n"):
            if not line.strip():
                continue
            if line[0] in " \t" and fields:
                fields[-1][1].append(line)
            elif ":" in line:
                name, value = line.split(":", 1)
                fields.append((name.strip(), [value.strip()]))
        if fields:
            result.append(fields)
    return result


def field(paragraph, name):
    for key, value in paragraph:
        if key.lower() == name.lower():
            return value
    return None


def licence_body(lines):
    """A licence field's text lines without the leading blank and the '.' lines."""
    out = []
    for line in lines[1:]:
        text = line[1:] if line.startswith(" ") else line.lstrip("\t")
        out.append("" if text.strip() == "." else text)
    return out


def machine_readable(package, patterns, chosen=None):
    path = os.path.join(DOC, package, "copyright")
    paras = paragraphs(path)
    standalone = {}
    for p in paras:
        if field(p, "Files") is None and field(p, "License") is not None:
            lic = field(p, "License")
            standalone[lic[0]] = licence_body(lic)
    out = []
    used = []
    for p in paras:
        files = field(p, "Files")
        if files is None:
            continue
        names = " ".join(files).split()
        if not any(n in patterns for n in names):
            continue
        out.extend(textwrap.wrap(" ".join(names), 76, initial_indent="Files: ", subsequent_indent="       "))
        copyright_lines = field(p, "Copyright") or []
        out.append("Copyright: " + copyright_lines[0])
        out.extend("           " + c.strip() for c in copyright_lines[1:])
        lic = field(p, "License")
        out.append("License: " + lic[0])
        body = licence_body(lic)
        if body:
            out.extend("  " + b if b else "" for b in body)
        else:
            for name in [chosen] if chosen else lic[0].replace(" or ", " and ").split(" and "):
                if name not in used:
                    used.append(name)
        out.append("")
    for name in used:
        if name in standalone:
            out.append("License " + name + ":")
            out.extend("  " + b if b else "" for b in standalone[name])
            out.append("")
    return out


def section(text, start, end):
    """The lines of text from the one starting with start up to, not
    including, the first after it starting with end."""
    lines = text.split("\n")
    first = next(i for i, line in enumerate(lines) if line.startswith(start))
    last = next(i for i in range(first + 1, len(lines)) if lines[i].startswith(end))
    while lines[last - 1].strip() == "":
        last -= 1
    return lines[first:last]


def gcc_runtime():
    with open(os.path.join(DOC, "gcc-12-base", "copyright"), encoding="utf-8") as f:
        text = f.read()
    out = section(text, "The following runtime libraries are licensed", "The libbacktrace")
    out.append("")
    out.extend(section(text, "GCC RUNTIME LIBRARY EXCEPTION", "libquadmath"))
    out.append("")
    out.append("The GNU General Public License, version 3, follows.")
    out.append("")
    with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
        out.extend(line.rstrip() for line in f.read().rstrip("\n").split("\n"))
    return out


def main():
    rule = "=" * 76
    out = [
        "Third-party notices for tesk-extract",
        "",
        "The tesk-extract program links the libraries below into itself. Their",
        "copyright notices and licence texts follow, as the Debian packages that",
        "the build used give them in /usr/share/doc/PACKAGE/copyright. In the",
        "Windows build, zlib comes from Debian's MinGW-w64 package, and the other",
        "libraries but the runtimes are built from Debian's source packages of the",
        "same libraries, whose copyright files are the ones below.",
        "",
    ]
    titles = [t for t, _, _ in LIBRARIES] + ["GCC runtime: libstdc++ and libgcc"]
    out.extend(" - " + t for t in titles)
    out.append("")
    for title, package, patterns in LIBRARIES:
        out += [rule, title + " (Debian package " + package + ")", rule, ""]
        note, chosen = CHOICES.get(package, (None, None))
        if note:
            out += [note, ""]
        out += machine_readable(package, patterns, chosen)
    out += [rule, "GCC runtime: libstdc++ and libgcc (Debian package gcc-12-base)", rule, ""]
    out += gcc_runtime()
    sys.stdout.write("\n".join(line.rstrip() for line in out).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
