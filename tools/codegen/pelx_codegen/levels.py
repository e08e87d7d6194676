"""The processor levels and their facts, read from the table the build reads
too (src/level/levels.json): which levels there are, which have fused
multiply-add, their vector width, family (sse, avx, avx512) and whether a
level is the many-core one. The build hands gen_codelets.py the table's path
(--levels); on its own (test_codegen.py) the generator reads the table of the
repository it lives in. Nothing here knows a level by its number: the
families and evaluation forms are derived from these facts."""

import json
import os

DEFAULT_TABLE = os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src", "level", "levels.json")
)

_BYTES = {"d": 8, "s": 4}


class Level:
    """One row of the table."""

    def __init__(self, row):
        self.code = row["code"]
        self.family = row["family"]
        self.vector_bytes = row["vector_bytes"]
        self.fma = "FMA" in row["isa"]
        self.many_core = row["many_core"]

    def lanes(self, fmt):
        """Lanes of a vector of the precision fmt ("d" or "s")."""
        return self.vector_bytes // _BYTES[fmt]


_table = DEFAULT_TABLE
_rows = None


def use_table(path):
    """Reads the levels from the table at path from now on."""
    global _table, _rows
    _table, _rows = path, None


def rows():
    """Every level, in the table's order (dispatch order, lowest first)."""
    global _rows
    if _rows is None:
        with open(_table) as f:
            _rows = tuple(Level(row) for row in json.load(f)["levels"])
    return _rows


def codes():
    return tuple(level.code for level in rows())


def level(code):
    """The level of the code, None for a code the table does not hold."""
    for row in rows():
        if row.code == code:
            return row
    return None


def codes_where(predicate):
    """The codes of the levels whose row satisfies predicate, in order."""
    return tuple(row.code for row in rows() if predicate(row))
