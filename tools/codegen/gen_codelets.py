#!/usr/bin/env python3
"""Generates the straight-line framework codelets into the build tree.

For every family: builds each member's network in every evaluation form its
levels use, checks it at each of those levels (fused operations only where
the level has FMA, all loads before the first store, every input read and
every output written once, constants against their rules), runs it against a
DFT in both precisions, and writes one C++ source per family (a header for
the families whose members run over the level's vectors). Any failure stops
the build.

With --vectors, writes instead one per-level test source that runs every
member of the families on fixed inputs and compares its outputs bit for bit
with the network evaluated in Python.

The levels and their facts come from the table of levels the build uses,
given with --levels (default: src/level/levels.json of this repository).

Usage: gen_codelets.py [--levels TABLE] OUTPUT_DIR [FAMILY...]
       gen_codelets.py [--levels TABLE] --vectors OUTPUT_FILE [FAMILY...]
       gen_codelets.py [--levels TABLE] --list
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pelx_codegen import levels as level_table  # noqa: E402
from pelx_codegen.dft_check import self_check  # noqa: E402
from pelx_codegen.emit_cpp import emit_family, emit_lane_family  # noqa: E402
from pelx_codegen.families import probe, real_radix, small, sse_real  # noqa: E402
from pelx_codegen.netlist import NetError, check  # noqa: E402
from pelx_codegen.vectors import emit_vectors  # noqa: E402


def all_families():
    fams = {}
    fams.update(small.families())
    fams.update(probe.families())
    fams.update(sse_real.families())
    fams.update(real_radix.families())
    return fams


def build_family(name, levels, members, nets=None):
    nets = {} if nets is None else nets
    for m in members:
        for level in levels:
            form = m.forms[level]
            if (m.name, form) not in nets:
                net = m.build(form)
                for fmt in ("d", "s"):
                    if m.dft:
                        self_check(net, m.kind, m.n, m.directions, fmt)
                nets[(m.name, form)] = net
            check(nets[(m.name, form)], level)
    if members and members[0].lanes:
        return emit_lane_family(name, levels, members, nets)
    return emit_family(name, levels, members, nets)


def file_name(name, members):
    """The generated file of a family: a header for members over vectors,
    which a frame includes; a source otherwise."""
    return name + (".h" if members and members[0].lanes else ".cpp")


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, "w") as f:
        f.write(text)


def write_vectors(fams, path, wanted):
    chosen = {}
    nets = {}
    for name in wanted:
        if name not in fams:
            print("gen_codelets: unknown family %s" % name, file=sys.stderr)
            return 2
        chosen[name] = fams[name]
        try:
            build_family(name, fams[name][0], fams[name][1], nets)
        except NetError as e:
            print("gen_codelets: %s" % e, file=sys.stderr)
            return 1
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    write_if_changed(path, emit_vectors(chosen, lambda name, m, form: nets[(m.name, form)]))
    return 0


def main(argv):
    if argv[1:2] == ["--levels"]:
        if len(argv) < 3:
            print(__doc__, file=sys.stderr)
            return 2
        level_table.use_table(argv[2])
        argv = argv[:1] + argv[3:]
    fams = all_families()
    if argv[1:] == ["--list"]:
        for name in sorted(fams):
            print(name)
        return 0
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if argv[1] == "--vectors":
        return write_vectors(fams, argv[2], argv[3:] or sorted(fams))
    out_dir = argv[1]
    wanted = argv[2:] or sorted(fams)
    os.makedirs(out_dir, exist_ok=True)
    for name in wanted:
        if name not in fams:
            print("gen_codelets: unknown family %s" % name, file=sys.stderr)
            return 2
        levels, members = fams[name]
        try:
            text = build_family(name, levels, members)
        except NetError as e:
            print("gen_codelets: %s" % e, file=sys.stderr)
            return 1
        write_if_changed(os.path.join(out_dir, file_name(name, members)), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
