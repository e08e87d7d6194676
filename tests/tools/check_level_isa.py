#!/usr/bin/env python3
"""Check that per-level object files stay within their processor level.

Every per-level source is compiled once per level (-DPELX_LEVEL=<code>, code
in namespace pelx::l<code>) and all those objects end up in one library.
Two faults would only show up on some machines, so we look for them here:

  A. an instruction the level's CPU may not have (e.g. an FMA in the level-4
     object, which only promises AVX), found by disassembling with objdump;
  B. a global or weak definition outside pelx::l<code> (an extern "C"
     function, a std:: inline that was not inlined, ...): the linker keeps a
     single copy of such a symbol, maybe the AVX-512 one, for every level.

A third fault costs only build time, and hides where a source's code goes:

  C. an object that defines nothing: a source compiled at a level where all
     of it is compiled out. The level belongs out of the source's LEVELS in
     its sources.cmake. The objects of compile-time checks (static assertions
     only) define nothing by design; they are named after
     --compile-time-checks and held to A and B only.

    check_level_isa.py [--levels TABLE] --level N [--namespace M] [--quiet]
                       [--compile-time-checks OBJ ...] [--] OBJ [OBJ ...]

--namespace M checks the symbols against pelx::l<M> while the instructions
are held to level N: the test-only emulated AVX-512 objects are level-6 and
level-7 code in pelx::l6 / pelx::l7 built with the level-5 instruction sets.
The instruction sets of each level come from the build's table of levels
(--levels, default src/level/levels.json of this repository).
    check_level_isa.py [--levels TABLE] --self-test

Exit status: 0 clean, 1 faults found, 2 usage error or missing tools.

What the instruction tables cover: SSE3, SSSE3, SSE4.1/4.2, POPCNT, AVX,
AVX2 (named instructions and any integer vp* op on ymm), FMA, BMI/BMI2, LZCNT,
PCLMUL, F16C and AVX-512 F/CD/DQ/BW/VL. Anything with a zmm or %k register,
xmm16-31/ymm16-31, a {...} decoration or an EVEX-only mnemonic needs
AVX512F; without a zmm operand it also needs VL, except scalar and 128-bit
only forms (vaddsd, vmovq, vpextrd, ...), which AVX512F has on its own.
DQ and BW are recognised by their own mnemonics (vpmullq, vfpclass*,
vrange*, kmovb/kmovd, 64x2/32x8 inserts and extracts, vpermw, vmovdqu8/16, ...),
by the FP logic ops (vandpd, vxorps, ...) and the byte/word integer ops
(vpaddw, vpshufb, vpacksswb, ...) in EVEX form. Always flagged, whatever the
level: AVX512-FP16, VNNI, IFMA, VBMI/VBMI2, BITALG/VPOPCNTDQ, BF16, ER/PF,
AMX, GFNI, AES/VAES, SHA, VPCLMULQDQ, ADX, MOVBE and FMA4, and F16C in
its VEX form (none of our flags enable it; AVX512F has the zmm form).

Not covered: SSE4a/XOP (AMD only, never emitted at our flags), CX16,
system instructions (xgetbv, xsave, ...), EVEX-encoded xmm/ymm forms that
objdump prints exactly like their VEX twins (no high register, no
decoration), and DQ/BW byte/word ops missing from the lists below.
tzcnt is deliberately accepted at every level: GCC emits `rep bsf' for
__builtin_ctz at the SSE2 baseline, which objdump shows as tzcnt and which
older CPUs run as bsf.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from functools import lru_cache

DEFAULT_TABLE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src",
                                              "level", "levels.json"))


def read_levels(path):
    """{code: (instruction sets beyond SSE2, compiler flags)} from the table of levels."""
    with open(path) as f:
        return {row["code"]: (frozenset(row["isa"]), list(row["flags"])) for row in json.load(f)["levels"]}


# Level code -> the instruction sets it may use beyond SSE2 (main() reads them).
LEVEL_FEATURES = {}

# Mnemonic -> extension it always needs. All that apply are collected.
# AT&T may append an operand-size suffix (l/q, or x/y/z for memory forms).
_K_OPS = r"k(?:mov|and|andn|or|xor|xnor|not|ortest|test|add|shiftl|shiftr)"
_NAME_RULES = [(re.compile(rx), feature) for rx, feature in [
    (r"^(?:addsubp[sd]|h(?:add|sub)p[sd]|movddup|movs[hl]dup|lddqu|fisttp\w*)$", "SSE3"),
    (r"^(?:pshufb|ph(?:add|sub)(?:w|d|sw)|pmaddubsw|pmulhrsw|psign[bwd]|pabs[bwd]"
     r"|palignr)$", "SSSE3"),
    (r"^(?:blendv?p[sd]|pblendvb|pblendw|dpp[sd]|extractps|insertps|movntdqa|mpsadbw"
     r"|packusdw|pcmpeqq|pextr[bdq]|pinsr[bdq]|phminposuw|p(?:max|min)(?:sb|sd|ud|uw)"
     r"|pmov[sz]x\w+|pmuldq|pmulld|ptest|round[ps][sd])$", "SSE4.1"),
    (r"^(?:pcmp[ei]str[im]|pcmpgtq|crc32[bwlq]?)$", "SSE4.2"),
    (r"^popcnt[wlq]?$", "POPCNT"),
    (r"^v?pclmul\w*$", "PCLMUL"),
    (r"^(?:andn|bextr|blsi|blsmsk|blsr)[lq]?$", "BMI"),
    (r"^(?:bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)[lq]?$", "BMI2"),
    (r"^lzcnt[wlq]?$", "LZCNT"),
    (r"^vf(?:n?m(?:add|sub)|maddsub|msubadd)(?:132|213|231)\w+$", "FMA"),
    (r"^vf(?:n?m(?:add|sub)|maddsub|msubadd)(?:ps|pd|ss|sd)$", "FMA4"),
    (r"^v(?:pbroadcast[bwdq]|broadcasti128|perm2i128|inserti128|extracti128|perm[dq]"
     r"|permp[sd]|p?gather\w+|pmaskmov[dq]|p(?:sllv|srlv)[dq]|psravd|pblendd)$", "AVX2"),
    # Instructions that only exist with an EVEX encoding.
    (r"^v(?:pternlog[dq]|align[dq]|perm[ti]2\w+|p?compress\w+|p?expand\w+|scalef\w+"
     r"|rndscale\w+|getexp\w+|getmant\w+|fixupimm\w+|rcp14\w+|rsqrt14\w+|p?scatter\w+"
     r"|pro[lr]v?[dq]|(?:extract|insert|broadcast)[fi](?:32x4|64x4)|shuf[fi](?:32x4|64x2)"
     r"|movdq[au](?:32|64)|p(?:and|andn|or|xor)[dq]|blendmp[sd]|pblendm[dq]"
     r"|ptestn?m[dq]|pabsq|p(?:max|min)[su]q|psraq|psravq|pmov(?:u?s)?(?:q[bwd]|d[bw])"
     r"|cvtt?p[sd]2udq[xyz]?|cvtudq2p[sd]|cvtusi2s[sd][lq]?|cvtt?s[sd]2usi[lq]?)$"
     r"|^" + _K_OPS + r"w$|^kunpckbw$", "AVX512F"),
    (r"^vp(?:conflict[dq]|lzcnt[dq]|broadcastm(?:b2q|w2d))$", "AVX512CD"),
    (r"^v(?:pmullq|fpclass\w+|range\w+|reduce\w+|cvtt?p[sd]2u?qq[xyz]?|cvtu?qq2p[sd][xyz]?"
     r"|pmovm2[dq]|pmov[dq]2m|(?:extract|insert)[fi](?:64x2|32x8)"
     r"|broadcast[fi](?:64x2|32x8|32x2))$|^" + _K_OPS + r"b$|^k(?:test|add)w$", "AVX512DQ"),
    (r"^v(?:permw|p(?:sllv|srlv|srav)w|dbpsadbw|pmov(?:u?s)?wb|movdqu(?:8|16)"
     r"|pblendm[bw]|ptestn?m[bw]|pmovm2[bw]|pmov[bw]2m)$"
     r"|^" + _K_OPS + r"[dq]$|^kunpck(?:wd|dq)$", "AVX512BW"),
    # Extensions above level 7.
    (r"^(?!vcvtph2ps$|vcvtps2ph$)(?:v\w*(?:ph|sh)[xyz]?$|vcvt\w*(?:ph2|2ph|sh2|2sh))",
     "AVX512FP16"),
    (r"^vpdp", "VNNI"),
    (r"^vpmadd52[lh]uq$", "AVX512IFMA"),
    (r"^vp(?:ermb|ermt2b|ermi2b|multishiftqb|(?:compress|expand)[bw]|sh[lr]dv?[wdq])$",
     "AVX512VBMI"),
    (r"^vp(?:popcnt[bwdq]|shufbitqmb)$", "AVX512BITALG/VPOPCNTDQ"),
    (r"^v(?:cvtne2?ps2bf16|dpbf16ps)", "BF16"),
    (r"^v(?:exp2|rcp28|rsqrt28|4fn?madd|p4dpwss)|^v(?:gather|scatter)pf", "AVX512ER/PF"),
    (r"^(?:ldtilecfg|sttilecfg|tilerelease|tilezero|tileloadd\w*|tilestored|tdp\w+)$", "AMX"),
    (r"^v?(?:gf2p8|aes)\w*$", "GFNI/AES"),
    (r"^sha(?:1|256)\w+$", "SHA"),
    (r"^(?:adcx|adox|movbe)[wlq]?$", "ADX/MOVBE"),
]]

# Mnemonics starting with "v" that are not SIMD (VMX/SVM, segment checks).
_NOT_SIMD = re.compile(r"^v(?:err|erw|m(?:call|launch|resume|xoff|xon|read|write|ptrld"
                       r"|ptrst|clear|func|run|load|save|mcall|gexit))[lq]?$")
# Scalar and 128-bit-only forms: their EVEX encoding is plain AVX512F, no VL.
_NO_VL = re.compile(r"^v(?!p|broadcast)\w*s[sd][lq]?$|^vcvtt?s[sd]2u?si[lq]?$"
                    r"|^v(?:mov[dq]|insertps|extractps|mov[hl]p[sd]|movhlps|movlhps"
                    r"|pextr[bwdq]|pinsr[bwdq])$")
# EVEX forms needing DQ or BW on top of F.
_EVEX_DQ = re.compile(r"^v(?:andn?|x?or)p[sd]$|^vp(?:extr|insr)[dq]$")
_EVEX_BW = re.compile(
    r"^vp(?:(?:add|sub)(?:u?s)?[bw]|mull?w|mulhu?w|mulhrsw|maddwd|maddubsw|avg[bw]|abs[bw]"
    r"|(?:min|max)[su][bw]|cmp\w*[bw]|shufb|shuf[hl]w|alignr|s(?:ll|rl|ra)v?w|s[lr]ldq"
    r"|unpck[hl](?:bw|wd)|pack[su]s(?:wb|dw)|sadbw|mov[sz]xbw|broadcast[bw]|(?:extr|insr)[bw])$")
# vp* instructions that AVX already has for ymm; every other one needs AVX2.
_AVX_YMM_VP = {"vperm2f128", "vpermilps", "vpermilpd", "vptest"}

_PREFIXES = {"lock", "rep", "repz", "repnz", "repe", "repne", "data16", "data32", "addr32",
             "cs", "ds", "es", "fs", "gs", "ss", "notrack", "bnd", "xacquire", "xrelease",
             "{vex}", "{vex3}", "{evex}", "{load}", "{store}", "{disp8}", "{disp32}"}
_REG = re.compile(r"%([xyz])mm(\d+)|%k[0-7]\b")
_INSN = re.compile(r"^\s*[0-9a-f]+:\t(.*)$")
_LABEL = re.compile(r"^[0-9a-f]+ <(\S+)>:$")
_FILE = re.compile(r"^(.*):\s+file format \S+$")
_LTO = re.compile(r"^\s+\d+ \.gnu\.lto_")


@lru_cache(maxsize=None)
def required(mnem, ops, evex_prefix=False):
    """Return the extensions (beyond SSE2) that instruction `mnem ops` needs."""
    need = {f for rx, f in _NAME_RULES if rx.match(mnem)}
    ymm = zmm = kreg = high = False
    for kind, num in _REG.findall(ops):
        if not kind:
            kreg = True
        elif kind == "z":
            zmm = True
        else:
            ymm |= kind == "y"
            high |= int(num) >= 16
    if mnem == "pextrw" and "(" in ops.rsplit(",", 1)[-1]:
        need.add("SSE4.1")  # the store form came with SSE4.1
    if "PCLMUL" in need and (ymm or zmm):
        need.add("VPCLMULQDQ")
    simd_v = mnem.startswith("v") and not _NOT_SIMD.match(mnem)
    if not (simd_v or ymm or zmm or kreg):
        return frozenset(need)

    need.add("AVX")
    evex = (evex_prefix or zmm or kreg or high or "{" in ops
            or any(f.startswith("AVX512") for f in need))
    if not evex:
        if mnem in ("vcvtph2ps", "vcvtps2ph"):
            need.add("F16C")
        if ymm and ((mnem.startswith("vp") and mnem not in _AVX_YMM_VP)
                    or mnem in ("vmovntdqa", "vmpsadbw")):
            need.add("AVX2")
        if mnem.startswith("vbroadcasts") and ops.startswith("%xmm"):
            need.add("AVX2")  # register source
        return frozenset(need)

    need.add("AVX512F")
    if not zmm and not mnem.startswith("k") and not _NO_VL.match(mnem):
        need.add("AVX512VL")
    if _EVEX_DQ.match(mnem):
        need.add("AVX512DQ")
    if _EVEX_BW.match(mnem):
        need.add("AVX512BW")
    return frozenset(need)


def split_insn(text):
    """Split an objdump instruction into (mnemonic, operands, has {evex})."""
    text = text.split("#", 1)[0].split(" <", 1)[0]
    words = text.split()
    evex = False
    while words and words[0] in _PREFIXES:
        evex |= words.pop(0) == "{evex}"
    if not words:
        return None, "", False
    return words[0], "".join(words[1:]), evex


def run_tool(args):
    proc = subprocess.run(args, capture_output=True, text=True)
    if proc.returncode != 0:
        raise RuntimeError(f"{args[0]} failed: {proc.stderr.strip()}")
    return proc.stdout


def demangle(names):
    if not names or not shutil.which("c++filt"):
        return {n: n for n in names}
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n",
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(names, out)) if len(out) == len(names) else {n: n for n in names}


def isa_faults(level, disasm):
    """Yield (object, function, insn text, missing extensions) from objdump -h -d."""
    have = LEVEL_FEATURES[level]
    obj = func = "?"
    for line in disasm.splitlines():
        m = _INSN.match(line)
        if m:
            mnem, ops, evex = split_insn(m.group(1))
            if mnem:
                missing = required(mnem, ops, evex) - have
                if missing:
                    yield obj, func, line.strip(), missing
        elif (m := _LABEL.match(line)):
            func = m.group(1)
        elif (m := _FILE.match(line)):
            obj = m.group(1)
        elif _LTO.match(line):
            raise RuntimeError(f"{obj} holds LTO bytecode, whose machine code is only made at "
                               "link time; build level objects with -fno-lto")


_NS = re.compile(r"pelx::l(\d)::")
_SYM = re.compile(r"^(.*): (\S+) (\S)(?: |$)")


def symbol_faults(level, nm_out):
    """Yield (object, symbol, type, demangled) for definitions that escape pelx::l<level>."""
    syms = []
    for line in nm_out.splitlines():
        m = _SYM.match(line)
        if not m:
            continue
        obj, name, kind = m.groups()
        exported = (kind.isupper() and kind not in "UN") or kind in "uvwi"
        # DW.ref.* is a pointer to the EH personality routine: data, same at every level.
        if exported and not name.startswith("DW.ref."):
            syms.append((obj, name, kind))
    plain = demangle(sorted({s[1] for s in syms}))
    for obj, name, kind in syms:
        # Read the demangled form: the mangler abbreviates a second mention of
        # pelx (NS_2l4...), so the mangled text can hide another level.
        levels = set(_NS.findall(plain[name]))
        if levels != {str(level)}:
            yield obj, name, kind, plain[name]


def empty_objects(objects, nm_out):
    """The objects that define no symbol at all."""
    defining = {m.group(1) for m in map(_SYM.match, nm_out.splitlines()) if m}
    return [o for o in objects if o not in defining]


def check(level, objects, ns_level=None, compile_time_checks=()):
    """Return (instruction faults, symbol faults, empty objects) for the objects
    and the objects of compile-time checks (which may be empty)."""
    objects = list(objects) + list(compile_time_checks)
    ns_level = level if ns_level is None else ns_level
    with ThreadPoolExecutor(2) as pool:
        dis = pool.submit(run_tool, ["objdump", "-h", "-d", "--no-show-raw-insn", "-M", "att",
                                     *objects])
        nm = pool.submit(run_tool, ["nm", "--defined-only", "-P", "-A", *objects])
        empty = [o for o in empty_objects(objects, nm.result()) if o not in compile_time_checks]
        return list(isa_faults(level, dis.result())), list(symbol_faults(ns_level, nm.result())), empty


def report(level, objects, insns, syms, empty, quiet, limit=25, ns_level=None):
    ns = f"pelx::l{level if ns_level is None else ns_level}"
    if not insns and not syms and not empty:
        if not quiet:
            print(f"level {level}: {len(objects)} objects, no instruction above the level, "
                  f"all symbols in {ns}, none empty")
        return 0
    funcs = demangle(sorted({f for _, f, _, _ in insns}))
    shown = {}
    for obj, func, text, missing in insns:
        shown[obj] = shown.get(obj, 0) + 1
        if shown[obj] <= limit:
            print(f"{obj}: {funcs[func]}: {text}   [needs {', '.join(sorted(missing))}]")
        elif shown[obj] == limit + 1:
            print(f"{obj}: ... more instructions above level {level} not shown")
    for obj, name, kind, plain in syms:
        what = name if plain == name else f"{name} ({plain})"
        print(f"{obj}: {kind} {what} is defined outside {ns}")
    if syms:
        print(f"note: the linker keeps one copy of a global or weak definition outside {ns}, "
              "maybe one built for another level; move it into the level namespace, give it "
              "internal linkage, or keep it out of per-level code")
    for obj in empty:
        print(f"{obj}: defines nothing: its source is compiled at a level where it holds no code; "
              "take the level out of the source's LEVELS (sources.cmake)")
    print(f"level {level}: {len(objects)} objects, {len(insns)} instructions above the level, "
          f"{len(syms)} symbols outside {ns}, {len(empty)} empty")
    return 1


# --- self-test ---------------------------------------------------------------

# Level code -> its compiler flags (main() reads them from the table).
_FLAGS = {}

_SNIPPETS = {
    "avx_add": "__m256d f(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }",
    "fma": "__m256d f(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }",
    "zmm_add": "__m512d f(__m512d a, __m512d b) { return _mm512_add_pd(a, b); }",
    "masked_ymm": "__m256d f(__m256d a, __mmask8 k, __m256d b) "
                  "{ return _mm256_mask_add_pd(a, k, a, b); }",
    "zmm_xor": "__m512d f(__m512d a, __m512d b) { return _mm512_xor_pd(a, b); }",
    "conflict": "__m512i f(__m512i a) { return _mm512_conflict_epi32(a); }",
    "high_scalar": 'void f() { asm volatile("vaddsd %%xmm17, %%xmm18, %%xmm19" ::: "xmm19"); }',
    "pshufb": "__m128i f(__m128i a, __m128i b) { return _mm_shuffle_epi8(a, b); }",
    "blend": "__m128d f(__m128d a, __m128d b, __m128d m) { return _mm_blendv_pd(a, b, m); }",
    "addsub": "__m128d f(__m128d a, __m128d b) { return _mm_addsub_pd(a, b); }",
    "ctz": "int f(unsigned x) { return __builtin_ctz(x); }",
    "clean": "struct D { ~D(); }; void g(); int init();\n"
             "void f() { D d; g(); }\n"
             "inline int& counter() { static int n = init(); return n; }\n"
             "int use() { return counter(); }",
    "extern_c": '} extern "C" int f(int x) { return x + 1; } namespace pelx::LV {',
    "weak_inline": "} inline __attribute__((noinline)) double twice(double x) { return 2 * x; }"
                   "\nnamespace pelx::LV { double f(double x) { return twice(x); }",
    "compiled_out": "#if 0\ndouble f(double x) { return x; }\n#endif",
    "data_only": "extern const int table[2] = {1, 2};",
    "static_checks": "static_assert(sizeof(double) == 8, \"doubles\");",
}
# Snippets checked as objects of compile-time checks (--compile-time-checks).
_COMPILE_TIME = {"static_checks", "zmm_in_checks"}
_SNIPPETS["zmm_in_checks"] = _SNIPPETS["zmm_add"]

# (snippet, level checked, compiled with the flags of level, namespace level,
#  expected fault: "isa", "sym", "empty" or "" for clean)
_CASES = [
    ("avx_add", 3, 4, 3, "isa"), ("avx_add", 4, 4, 4, ""),
    ("fma", 4, 5, 4, "isa"), ("fma", 5, 5, 5, ""),
    ("zmm_add", 5, 6, 5, "isa"), ("zmm_add", 6, 6, 6, ""),
    ("masked_ymm", 6, 7, 6, "isa"), ("masked_ymm", 7, 7, 7, ""),
    ("zmm_xor", 6, 7, 6, "isa"), ("zmm_xor", 7, 7, 7, ""),
    ("conflict", 6, 6, 6, ""), ("conflict", 7, 6, 7, "isa"),
    ("high_scalar", 5, 6, 5, "isa"), ("high_scalar", 6, 6, 6, ""),
    ("pshufb", 0, 2, 0, "isa"), ("pshufb", 2, 2, 2, ""),
    ("blend", 2, 3, 2, "isa"), ("blend", 3, 3, 3, ""),
    ("addsub", 0, 2, 0, "isa"), ("ctz", 0, 0, 0, ""),
    ("clean", 5, 5, 5, ""),
    ("extern_c", 5, 5, 5, "sym"), ("weak_inline", 5, 5, 5, "sym"),
    ("clean", 5, 5, 4, "sym"),
    ("compiled_out", 5, 5, 5, "empty"), ("data_only", 5, 5, 5, ""),
    ("static_checks", 5, 5, 5, ""), ("zmm_in_checks", 5, 6, 5, "isa"),
]


def self_test(quiet):
    if not shutil.which("g++"):
        print("self-test: g++ not found", file=sys.stderr)
        return 2
    tmp = tempfile.mkdtemp(prefix="check_level_isa.")
    try:
        def build(i):
            snippet, _, flags, ns, _ = _CASES[i]
            src = os.path.join(tmp, f"case{i}.cc")
            obj = os.path.join(tmp, f"case{i}_{snippet}.o")
            with open(src, "w") as f:
                f.write(f"#include <immintrin.h>\nnamespace pelx::LV {{\n{_SNIPPETS[snippet]}\n}}\n")
            proc = subprocess.run(["g++", "-std=c++20", "-O2", "-fPIC", "-w", "-march=x86-64",
                                   *_FLAGS[flags], f"-DLV=l{ns}", "-c", src, "-o", obj],
                                  capture_output=True, text=True)
            return obj, proc.stderr if proc.returncode else None

        with ThreadPoolExecutor(os.cpu_count() or 4) as pool:
            builds = list(pool.map(build, range(len(_CASES))))
        passed = 0
        for (snippet, level, flags, ns, expect), (obj, err) in zip(_CASES, builds):
            what = f"{snippet} (flags of level {flags}, pelx::l{ns}) at level {level}"
            if err:
                print(f"FAIL {what}: does not compile\n{err}")
                continue
            if snippet in _COMPILE_TIME:
                insns, syms, empty = check(level, [], compile_time_checks=[obj])
            else:
                insns, syms, empty = check(level, [obj])
            got = "+".join(kind for kind, found in (("isa", insns), ("sym", syms), ("empty", empty))
                           if found)
            if got == expect:
                passed += 1
                if not quiet:
                    print(f"ok   {what}: {'flagged by ' + got if got else 'accepted'}")
            else:
                print(f"FAIL {what}: expected {expect or 'clean'}, got {got or 'clean'}")
                report(level, [obj], insns, syms, empty, quiet=False)
        print(f"self-test: {passed}/{len(_CASES)} cases behave")
        return 0 if passed == len(_CASES) else 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--levels", default=DEFAULT_TABLE, metavar="TABLE",
                        help="the table of levels (default: %(default)s)")
    parser.add_argument("--level", type=int)
    parser.add_argument("--namespace", type=int,
                        help="level whose namespace the symbols must be in (default: --level)")
    parser.add_argument("--quiet", action="store_true", help="print nothing when clean")
    parser.add_argument("--compile-time-checks", nargs="+", action="extend", default=[], metavar="OBJ",
                        help="objects of compile-time checks, which may define nothing")
    parser.add_argument("--self-test", action="store_true",
                        help="compile small snippets and check the checker")
    parser.add_argument("objects", nargs="*", metavar="OBJ")
    args = parser.parse_args()
    try:
        table = read_levels(args.levels)
    except (OSError, ValueError, KeyError) as e:
        parser.error(f"cannot read the table of levels {args.levels}: {e}")
    for code, (features, flags) in table.items():
        LEVEL_FEATURES[code] = features
        _FLAGS[code] = flags
    for given in (args.level, args.namespace):
        if given is not None and given not in LEVEL_FEATURES:
            parser.error(f"unknown level {given} (the table has {sorted(LEVEL_FEATURES)})")
    for tool in ("objdump", "nm"):
        if not shutil.which(tool):
            print(f"check_level_isa: {tool} not found", file=sys.stderr)
            return 2
    if args.self_test:
        return self_test(args.quiet)
    if args.level is None or not (args.objects or args.compile_time_checks):
        parser.error("--level N and at least one object are required")
    missing = [o for o in args.objects + args.compile_time_checks if not os.path.isfile(o)]
    if missing:
        parser.error(f"no such object: {', '.join(missing)}")
    try:
        insns, syms, empty = check(args.level, args.objects, args.namespace, args.compile_time_checks)
    except RuntimeError as e:
        print(f"check_level_isa: {e}", file=sys.stderr)
        return 2
    return report(args.level, args.objects + args.compile_time_checks, insns, syms, empty, args.quiet,
                  ns_level=args.namespace)


if __name__ == "__main__":
    sys.exit(main())
