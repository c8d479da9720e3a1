#!/usr/bin/env python3
"""Checks a report of tesk-extract and prints what it says, a line a record.

  report_check.py SCHEMA REPORT

REPORT is a file, or - for standard input, which must hold the JSON document
alone. The document must validate against SCHEMA (where python3-jsonschema is
installed; otherwise the first line says it was not checked), every picture's
bytes and sha256 must be its file's, and a folder's SHA256SUMS must list
exactly the pictures written or kept there with their hashes. Then it prints
one line a source (outcome, kind, reason id), its data track (sector size,
mode, volume identifier), a group (number, outcome,
reason id) and a picture not written (name, outcome, reason id), and the
count of pictures written of each source.
"""

import hashlib
import json
import os
import sys


def reason_id(reason):
    return reason["id"] if reason is not None else "-"


def main():
    schema_path, report_path = sys.argv[1], sys.argv[2]
    text = sys.stdin.read() if report_path == "-" else open(report_path, encoding="utf-8").read()
    report = json.loads(text)
    try:
        import jsonschema
    except ImportError:
        print("schema not checked: python3-jsonschema not installed")
    else:
        with open(schema_path, encoding="utf-8") as f:
            jsonschema.validate(report, json.load(f))
    problems = []
    lines = []
    for source in report["sources"]:
        lines.append("source %s %s %s" % (source["outcome"], source["kind"], reason_id(source["reason"])))
        track = source["track"]
        if track is not None:
            lines.append("track %s %s volume %s" % (track["sector_size"], track["mode"], source["volume"]))
        listed = {}
        written = 0
        for group in source["groups"]:
            lines.append("group %d %s %s" % (group["group"], group["outcome"], reason_id(group["reason"])))
            for picture in group["pictures"]:
                if picture["outcome"] == "written":
                    written += 1
                else:
                    lines.append("picture %s %s %s" % (picture["name"], picture["outcome"],
                                                       reason_id(picture["reason"])))
                if picture["outcome"] == "failed":
                    continue
                with open(picture["path"], "rb") as f:
                    data = f.read()
                if picture["bytes"] != len(data):
                    problems.append("%s: bytes %s, file %d" % (picture["path"], picture["bytes"], len(data)))
                if picture["sha256"] is not None:
                    if picture["sha256"] != hashlib.sha256(data).hexdigest():
                        problems.append("%s: sha256 is not the file's" % picture["path"])
                    listed[picture["name"]] = picture["sha256"]
        lines.append("written %d" % written)
        sums = os.path.join(source["output"], "SHA256SUMS")
        if os.path.exists(sums):
            got = {}
            for line in open(sums, encoding="utf-8"):
                digest, name = line.rstrip("\n").split("  ", 1)
                got[name] = digest
            if got != listed:
                problems.append("%s does not list the pictures of the report" % sums)
    for p in problems:
        print("PROBLEM " + p)
    print("\n".join(lines))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
