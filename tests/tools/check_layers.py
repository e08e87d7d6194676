#!/usr/bin/env python3
"""Checks that every include of the library's sources keeps to the layer table.

The layer table is the Markdown table under the heading "Layers" of the
document given (its rows lowest layer first: layer name, directory or
directories in backquotes, what it holds). A file includes only its own layer
and the layers listed before it. This check maps every C and C++ source under
src/ to the layer of its directory (the longest listed directory that holds
it), reads every `#include "src/..."` of each, and fails listing

  - each include that names a file of a later (higher) layer,
  - each source that lies in no listed directory, and
  - each include that names a file in no listed directory,

so a new directory has to be placed in the table before it is used.
Includes that do not start with src/ (the public header, generated headers
of the build tree, the standard library) are not layered and are skipped.

Usage: check_layers.py LAYER_TABLE_DOCUMENT SOURCE_ROOT
       check_layers.py --self-test
"""

import contextlib
import io
import os
import re
import sys
import tempfile

from source_tree import plant, run, source_files

HEADING = re.compile(r"^#+\s+Layers\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](src/[^">]+)[">]')
QUOTED = re.compile(r"`([^`]+)`")


class TableError(Exception):
    pass


def cells(line):
    """The cells of one Markdown table row."""
    text = line.strip()
    if text.startswith("|"):
        text = text[1:]
    if text.endswith("|"):
        text = text[:-1]
    return [cell.strip() for cell in text.split("|")]


def parse_layers(text):
    """The layers of the table: a list of (name, [directory, ...]), lowest first."""
    lines = text.splitlines()
    start = next((i for i, line in enumerate(lines) if HEADING.match(line)), None)
    if start is None:
        raise TableError('no heading "Layers"')
    rows = []
    for line in lines[start + 1 :]:
        if line.lstrip().startswith("|"):
            rows.append(cells(line))
        elif rows or line.startswith("#"):
            break  # the table has ended, or the section had none
    if len(rows) < 3:
        raise TableError('no layer table under the heading "Layers"')
    header = [cell.lower() for cell in rows[0]]
    if "layer" not in header or "directory" not in header:
        raise TableError("the layer table has no columns 'layer' and 'directory'")
    name_column, dir_column = header.index("layer"), header.index("directory")
    layers = []
    seen = {}
    for row in rows[2:]:
        if len(row) <= max(name_column, dir_column):
            raise TableError("short row in the layer table: " + " | ".join(row))
        directories = []
        for quoted in QUOTED.findall(row[dir_column]):
            directory = quoted.strip().rstrip("/") + "/"
            if not directory.startswith("src/"):
                raise TableError(f"layer '{row[name_column]}': directory {quoted} is not under src/")
            if directory in seen:
                raise TableError(f"{directory} is in the layers '{seen[directory]}' and '{row[name_column]}'")
            seen[directory] = row[name_column]
            directories.append(directory)
        if not directories:
            raise TableError(f"layer '{row[name_column]}' names no directory")
        layers.append((row[name_column], directories))
    return layers


def layer_of(layers, path):
    """The index of the layer whose longest listed directory holds path, or None."""
    best, best_length = None, -1
    for index, (_, directories) in enumerate(layers):
        for directory in directories:
            if path.startswith(directory) and len(directory) > best_length:
                best, best_length = index, len(directory)
    return best


def violations(layers, root):
    found = []
    for rel, path in source_files(root, "src"):
        own = layer_of(layers, rel)
        if own is None:
            found.append(f"{rel}: lies in no directory of the layer table")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                other = layer_of(layers, target)
                if other is None:
                    found.append(f"{rel}:{number}: includes {target}, which lies in no directory of the layer table")
                elif other > own:
                    found.append(f"{rel}:{number}: layer {layers[own][0]} includes layer {layers[other][0]} ({target})")
    return found


def check(document, root):
    try:
        with open(document, encoding="utf-8") as f:
            layers = parse_layers(f.read())
    except (OSError, TableError) as error:
        print(f"{document}: cannot read the layer table: {error}")
        return 2
    found = violations(layers, root)
    if found:
        print("includes against the layer table (a file includes only its own layer and those listed before it):")
        for entry in found:
            print("  " + entry)
        return 1
    print(f"every include under src/ keeps to the {len(layers)} layers of {os.path.basename(document)}")
    return 0


SELF_TEST_TABLE = """# A document

## How it runs

### Layers

Lowest first.

| layer | directory | holds |
|---|---|---|
| base | `src/base/` | the bottom |
| engine | `src/engine/` | engines; `src/engine/fast/` is theirs too |
| record | `src/record` | the record |
| middle | `src/drivers/`, `src/methods/` | drivers and methods |
| hooks | `src/drivers/hooks/` | a directory inside another layer's, above it |
| top | `src/top/` | the exports |

### After the table

| not | a | layer |
|---|---|---|
| x | `src/top/` | y |
"""

SELF_TEST_FILES = {
    # Allowed: its own layer, a layer below, a sibling directory of the same
    # row, a nested directory of a layer, includes that are not layered.
    "src/base/a.h": '#include <stdint.h>\n#include "src/base/b.h"\n',
    "src/base/b.h": "int b;\n",
    "src/engine/fast/k.cpp": '#include "src/engine/e.h"\n#include "src/base/a.h"\n',
    "src/engine/e.h": '#include "pelx.h"\n#include "generated_nets.h"\n',
    "src/drivers/d.cpp": '#include "src/methods/m.h"\n#include "src/record/r.h"\n',
    "src/methods/m.h": '#include "src/drivers/d.h"\n  #  include "src/engine/fast/k.h"\n',
    "src/drivers/hooks/h.cpp": '#include "src/drivers/d.h"\n#include "src/drivers/hooks/h.h"\n',
    "src/top/t.cpp": '#include "src/methods/m.h"\n#include "src/drivers/hooks/h.h"\n',
    "src/top/notes.txt": '#include "src/nowhere/x.h" in a text file is not a source\n',
    # Upward: a planted include of a higher layer, one through a nested
    # directory and the angle form, one from a layer's nested directory.
    "src/engine/up.h": '#include "src/base/a.h"\n\n#include "src/drivers/d.h"\n',
    "src/record/r.h": '#include <src/engine/fast/k.h>\n#include <src/top/t.h>\n',
    "src/engine/fast/up.cpp": '// a comment\n#include "src/record/r.h"\n',
    "src/methods/up.cpp": '#include "src/drivers/d.h"\n#include "src/drivers/hooks/h.h"\n',
    # Outside the table: a source in an unlisted directory, an include of one.
    "src/loose/l.cpp": '#include "src/top/t.h"\n',
    "src/methods/n.cpp": '#include "src/loose/l.h"\n',
}

SELF_TEST_WANT = [
    "src/engine/up.h:3: layer engine includes layer middle (src/drivers/d.h)",
    "src/record/r.h:2: layer record includes layer top (src/top/t.h)",
    "src/engine/fast/up.cpp:2: layer engine includes layer record (src/record/r.h)",
    "src/methods/up.cpp:2: layer middle includes layer hooks (src/drivers/hooks/h.h)",
    "src/loose/l.cpp: lies in no directory of the layer table",
    "src/methods/n.cpp:1: includes src/loose/l.h, which lies in no directory of the layer table",
]

# Tables the parser refuses, each with a word of the reason it gives.
SELF_TEST_BAD_TABLES = [
    ("| layer | directory |\n|---|---|\n| a | `src/a/` |\n", "no heading"),
    ("### Layers\n\nNone yet.\n\n### Next\n\n| layer | directory |\n|---|---|\n| a | `src/a/` |\n", "no layer table"),
    ("### Layers\n| name | where |\n|---|---|\n| a | `src/a/` |\n", "columns"),
    ("### Layers\n| layer | directory |\n|---|---|\n| a | `src/a/` |\n| b | `src/a/` |\n", "is in the layers"),
    ("### Layers\n| layer | directory |\n|---|---|\n| a | `include/` |\n", "not under src/"),
    ("### Layers\n| layer | directory |\n|---|---|\n| a | none |\n", "names no directory"),
]


def self_test():
    failures = []
    layers = parse_layers(SELF_TEST_TABLE)
    want_layers = [
        ("base", ["src/base/"]),
        ("engine", ["src/engine/"]),
        ("record", ["src/record/"]),
        ("middle", ["src/drivers/", "src/methods/"]),
        ("hooks", ["src/drivers/hooks/"]),
        ("top", ["src/top/"]),
    ]
    if layers != want_layers:
        failures.append("parsed table:\n  got  " + repr(layers) + "\n  want " + repr(want_layers))
    with tempfile.TemporaryDirectory() as root:
        plant(root, SELF_TEST_FILES)
        got = violations(want_layers, root)
        document = os.path.join(root, "LAYERS.md")
        with open(document, "w", encoding="utf-8") as f:
            f.write(SELF_TEST_TABLE)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = check(document, root)
    if sorted(got) != sorted(SELF_TEST_WANT):
        failures.append("verdicts:\n  got  " + repr(sorted(got)) + "\n  want " + repr(sorted(SELF_TEST_WANT)))
    if status != 1 or any("  " + entry not in printed.getvalue().splitlines() for entry in SELF_TEST_WANT):
        failures.append(f"the check of the planted tree answered {status} (want 1) and printed:\n" + printed.getvalue())
    for text, reason in SELF_TEST_BAD_TABLES:
        try:
            parse_layers(text)
            failures.append("accepted a bad table (want '" + reason + "'):\n" + text)
        except TableError as error:
            if reason not in str(error):
                failures.append(f"bad table refused with '{error}', want '{reason}'")
    if failures:
        print("self-test failed:")
        for failure in failures:
            print("  " + failure)
        return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    sys.exit(run(sys.argv, __doc__, check, self_test, 2))
