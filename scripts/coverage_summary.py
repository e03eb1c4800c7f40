#!/usr/bin/env python3
"""Lines and branches run, per folder of src/, from the counters of a coverage build.

usage: coverage_summary.py BUILD_DIR SOURCE_DIR

A line or a branch counts as run when any object file that holds it ran it: a header's inline
code is compiled into many object files, each with its own counters. Branches taken only when
an exception is thrown are left out, as every call that may throw has one.
"""

import concurrent.futures
import json
import os
import subprocess
import sys


def gcov_json(gcda):
    """The coverage of one object file, as gcov reports it in JSON."""
    result = subprocess.run(
        ["gcov", "--json-format", "--stdout", "--branch-probabilities", gcda],
        cwd=os.path.dirname(gcda), capture_output=True, text=True, check=False)
    documents = []
    for line in result.stdout.splitlines():
        if line.startswith("{"):
            documents.append(json.loads(line))
    return documents


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    build, source = (os.path.realpath(p) for p in sys.argv[1:])
    gcdas = [os.path.join(folder, name)
             for folder, _, names in os.walk(build) for name in names if name.endswith(".gcda")]
    if not gcdas:
        sys.exit(f"no coverage counters under {build}: run the tests of a coverage build first")

    lines = {}     # (file, line) -> run
    branches = {}  # (file, line, index) -> run
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for documents in pool.map(gcov_json, gcdas):
            for document in documents:
                for entry in document.get("files", []):
                    path = os.path.realpath(os.path.join(document.get("current_working_directory", ""),
                                                         entry["file"]))
                    if not path.startswith(source + os.sep):
                        continue
                    for line in entry["lines"]:
                        key = (path, line["line_number"])
                        lines[key] = lines.get(key, False) or line["count"] > 0
                        index = 0
                        for branch in line.get("branches", []):
                            if branch.get("throw"):
                                continue
                            bkey = key + (index,)
                            branches[bkey] = branches.get(bkey, False) or branch["count"] > 0
                            index += 1

    def folder_of(path):
        parts = os.path.relpath(path, source).split(os.sep)
        return "src/" + parts[0] if len(parts) > 1 else "src"

    totals = {}
    for table, column in ((lines, 0), (branches, 2)):
        for key, run in table.items():
            counts = totals.setdefault(folder_of(key[0]), [0, 0, 0, 0])
            counts[column] += 1
            counts[column + 1] += run

    def percent(run, total):
        return f"{100.0 * run / total:5.1f}%" if total else "    -"

    print(f"{'folder':<16} {'lines':>18} {'branches':>18}")
    all_counts = [0, 0, 0, 0]
    for folder in sorted(totals):
        lines_total, lines_run, branches_total, branches_run = totals[folder]
        all_counts = [a + b for a, b in zip(all_counts, totals[folder])]
        print(f"{folder:<16} {percent(lines_run, lines_total)} {lines_run:>5}/{lines_total:<5}"
              f" {percent(branches_run, branches_total)} {branches_run:>5}/{branches_total:<5}")
    lines_total, lines_run, branches_total, branches_run = all_counts
    print(f"{'all of src':<16} {percent(lines_run, lines_total)} {lines_run:>5}/{lines_total:<5}"
          f" {percent(branches_run, branches_total)} {branches_run:>5}/{branches_total:<5}")


if __name__ == "__main__":
    main()
