"""What the source checks of tests/tools share: the walk over the C and C++
sources of a tree, and the planting of a small tree for a self-test."""

import os

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")


def source_files(root, top):
    """(path relative to root with '/' separators, path) of every C and C++
    source under root/top, directories and files in sorted order."""
    for directory, subdirs, files in os.walk(os.path.join(root, top)):
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(directory, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def plant(root, files):
    """Writes each text of files (relative path -> text) under root."""
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(argv, usage, check, self_test, arguments):
    """The command line of a tree check: `--self-test` runs self_test(), else
    exactly `arguments` arguments go to check(); otherwise usage, status 2."""
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != arguments + 1:
        print(usage)
        return 2
    return check(*argv[1:])
