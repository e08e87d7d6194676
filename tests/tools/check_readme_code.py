#!/usr/bin/env python3
"""Checks that the code a document shows is the code the tests compile.

A code block of the document is tied to a file by a comment line just above
its opening fence (blank lines may stand between them):

    <!-- file: tests/docs/real_1d.c -->
    ```c
    ...the file's text, verbatim...
    ```

The check fails listing each tied block whose text differs from its file
(with a short diff), each tie that names a missing file or is not followed by
a code block, and each file of the given directories (*.c) that the document
does not show, so a recipe can change only together with its test.

Usage: check_readme_code.py DOCUMENT ROOT DIRECTORY...
       check_readme_code.py --self-test
"""

import contextlib
import difflib
import os
import re
import sys
import tempfile

TIE = re.compile(r"^<!--\s*file:\s*(\S+)\s*-->\s*$")
FENCE = re.compile(r"^```")


def tied_blocks(text):
    """(path, code, line number of the tie) for each tie, code None when no block follows."""
    lines = text.splitlines()
    blocks = []
    i = 0
    while i < len(lines):
        match = TIE.match(lines[i])
        if not match:
            i += 1
            continue
        tie_line = i + 1
        j = i + 1
        while j < len(lines) and not lines[j].strip():
            j += 1
        if j >= len(lines) or not FENCE.match(lines[j]):
            blocks.append((match.group(1), None, tie_line))
            i = j
            continue
        k = j + 1
        while k < len(lines) and not FENCE.match(lines[k]):
            k += 1
        blocks.append((match.group(1), "\n".join(lines[j + 1 : k]) + "\n", tie_line))
        i = k + 1
    return blocks


def check(document, root, directories):
    """The list of problems (empty when the document and the files agree)."""
    with open(document, encoding="utf-8") as f:
        text = f.read()
    problems = []
    shown = set()
    for path, code, line in tied_blocks(text):
        where = f"{os.path.basename(document)}:{line}"
        if code is None:
            problems.append(f"{where}: the tie to {path} is not followed by a code block")
            continue
        full = os.path.join(root, path)
        if not os.path.isfile(full):
            problems.append(f"{where}: {path} does not exist")
            continue
        shown.add(os.path.normpath(path))
        with open(full, encoding="utf-8") as f:
            wanted = f.read()
        if code != wanted:
            diff = difflib.unified_diff(
                wanted.splitlines(), code.splitlines(), path, "as shown", lineterm="", n=1
            )
            problems.append(f"{where}: the block differs from {path}:\n" + "\n".join(list(diff)[:20]))
    for directory in directories:
        for name in sorted(os.listdir(os.path.join(root, directory))):
            path = os.path.normpath(os.path.join(directory, name))
            if name.endswith(".c") and path not in shown:
                problems.append(f"{path} is not shown in {os.path.basename(document)}")
    return problems


def self_test():
    code = "int f(void) { return 1; }\n"
    cases = [
        ("agrees", "<!-- file: d/a.c -->\n\n```c\n" + code + "```\n", {"d/a.c": code}, []),
        ("differs", "<!-- file: d/a.c -->\n```c\nint f(void) { return 2; }\n```\n", {"d/a.c": code},
         ["differs from d/a.c"]),
        ("missing file", "<!-- file: d/b.c -->\n```c\n" + code + "```\n", {"d/a.c": code},
         ["d/b.c does not exist", "d/a.c is not shown"]),
        ("no block", "<!-- file: d/a.c -->\ntext\n", {"d/a.c": code},
         ["not followed by a code block", "d/a.c is not shown"]),
        ("not shown", "```c\n" + code + "```\n", {"d/a.c": code}, ["d/a.c is not shown"]),
    ]
    failures = 0
    for name, document, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, content in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(content)
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
                f.write(document)
            problems = check(os.path.join(root, "README.md"), root, ["d"])
        found = all(any(e in p for p in problems) for e in expected) and len(problems) == len(expected)
        if not found:
            failures += 1
            print(f"self-test {name}: expected {expected}, got {problems}")
    print(f"self-test: {len(cases) - failures} of {len(cases)} cases as expected")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 4:
        print(__doc__)
        return 2
    problems = check(argv[1], argv[2], argv[3:])
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{argv[1]}: every shown file agrees with its source")
    return 0


if __name__ == "__main__":
    with contextlib.suppress(BrokenPipeError):
        sys.exit(main(sys.argv))
