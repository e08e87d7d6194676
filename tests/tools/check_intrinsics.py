#!/usr/bin/env python3
"""Checks that x86 intrinsics stay in the vector layer.

Kernels reach vector instructions through src/simd/ (V<T, W> and its named
operations), so the emulated build of the AVX-512 levels has one place to map
them. This check fails on any `_mm*` intrinsic (functions and `_MM_` macros)
or `__m128`/`__m256`/`__m512` (and `__mmask`) type in the C and C++ sources of the tree
outside src/simd/, except in the files listed in EXCEPTIONS.

Usage: check_intrinsics.py SOURCE_ROOT
       check_intrinsics.py --self-test
"""

import re
import sys
import tempfile

from source_tree import plant, run, source_files

# Directories whose sources are scanned, relative to the source root.
SCANNED = ["src", "tests", "bench", "examples"]

# The vector layer itself.
ALLOWED_DIR = "src/simd/"

# Processor-facing code of the platform and service layers that names an
# instruction of its own, one file per line with the reason.
EXCEPTIONS = {
    "src/platform/thread.cpp": "spin-wait hint (_mm_pause)",
}

PATTERN = re.compile(r"(?<![A-Za-z0-9_])(_mm(?:256|512)?_[A-Za-z0-9_]+|_MM_[A-Z0-9_]+|__m(?:128|256|512)[a-z]?|__mmask[0-9]+)")


def violations(root):
    found = []
    for top in SCANNED:
        for rel, path in source_files(root, top):
            if rel.startswith(ALLOWED_DIR) or rel in EXCEPTIONS:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = PATTERN.search(line)
                    if match:
                        found.append(f"{rel}:{number}: {match.group(1)}")
    return found


def check(root):
    found = violations(root)
    if found:
        print("x86 intrinsics outside src/simd/ (name the operation in the vector layer instead):")
        for entry in found:
            print("  " + entry)
        return 1
    print("no x86 intrinsics outside src/simd/ and the listed exceptions")
    return 0


def self_test():
    files = {
        "src/simd/shuffle.h": "__m256d f(__m256d a) { return _mm256_permute2f128_pd(a, a, 1); }\n",
        "src/platform/thread.cpp": "void plat_pause() { _mm_pause(); }\n",
        "src/service/memory.cpp": "int svc_fast_mm_disabled(); int fast_mm_disabled;\n",
        "src/primitive/kernel.cpp": "// clean\nint x;\n",
        "tests/a_test.cpp": "void f() { __m512 v; }\n",
        "tests/mask_test.cpp": "__mmask16 k;\n",
        "bench/b.cpp": "float g(float* p) { return _mm_cvtss_f32(_mm_load_ss(p)); }\n",
        "examples/c.h": "#define T _MM_TRANSPOSE4_PS(a, b, c, d)\n",
        "src/drivers/notes.txt": "_mm_add_pd in a text file is not code\n",
    }
    with tempfile.TemporaryDirectory() as root:
        plant(root, files)
        got = violations(root)
    want = [
        "tests/a_test.cpp:1: __m512",
        "tests/mask_test.cpp:1: __mmask16",
        "bench/b.cpp:1: _mm_cvtss_f32",
        "examples/c.h:1: _MM_TRANSPOSE4_PS",
    ]
    if sorted(got) != sorted(want):
        print("self-test failed:\n  got  " + repr(sorted(got)) + "\n  want " + repr(sorted(want)))
        return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    sys.exit(run(sys.argv, __doc__, check, self_test, 1))
