"""Networks of the real batch radix codelets of radices 11, 12, 13, 14 and 15 (see
real_radix_nets for the builders' form).

Radices 11 and 13 are prime: the inputs fold into symmetric pairs
s_j = x_j + x_(r-j), d_j = x_j - x_(r-j), and each mirrored pair of outputs
y_k, y_(r-k) takes one cosine sum A_k = x_0 + sum_j cos(2 pi jk/r) s_j and one
sine sum B_k = sum_j -sin(2 pi jk/r) d_j:

  forward   y_k = (A.re - B.im, A.im + B.re),  y_(r-k) = (A.re + B.im, A.im - B.re)
  backward  y_k and y_(r-k) exchanged.

The table holds the cosines and the negated sines of 2 pi m/r for m up to
(r-1)/2 only; a coefficient past m = (r-1)/2 is the entry of r - m, its sine
taken with the opposite sign by the operation that takes the product in (an
addition, a subtraction, or the fused form of the right sign), never by a
negated copy of a constant.

Radices 12, 14 and 15 are prime-factor (Good-Thomas) networks: an input
permutation, short DFTs along one factor, short DFTs along the other and an
output permutation, with no twiddle factor between the stages:

  12 = 4 x 3: four 3-point DFTs of (x_(3a), x_(3a+4), x_(3a+8)), a = 0..3, then
       three 4-point DFTs over the groups; result l of column q is y_((9l+4q) mod 12);
  14 = 2 x 7: two 7-point DFTs of (x_(2b+7a) mod 14), a = 0, 1, then seven
       2-point butterflies, y_k = P[k mod 7] + (-1)^k Q[k mod 7];
  15 = 5 x 3: three 5-point DFTs of (x_(5g+3m) mod 15), g = 0..2, then five
       3-point DFTs; result q of column p is y_((10q+6p) mod 15).

The short DFTs are the symmetric-pair butterflies above (the 3-point one
with t = f + c1 S and the sine term c2 D, the 4-point and 2-point ones
additions only).

Rounding. Every sum is written in the grouping of its form, with the
notation of the tables below: an integer j is the product of pair j with its
coefficient, rounded by itself; a list [a, b, c] is a chain that starts from
the rounded product c and fuses b, then a onto it (one fused multiply-add
each); a list [a, b, c, X0] starts from x_0 and fuses c, b, a in turn;
("+", u, v) is one rounded addition. The forms are "unfused" (AVX: every
product rounded, sums by additions), "fma_c" (AVX2), "fma_m" (many-core
AVX-512) and "fma_s" (server AVX-512). The server form differs from the
many-core one in radices 11 and 15 only; in 12, 13 and 14 the two are the
same network.
"""

from ..constants import Constant, Formula
from .real_radix_nets import ConstantNodes
from .real_radix_nets_odd_a import R3_C1, R3_C2, R5_C1, R5_C2, R5_S1, R5_S2, R7_C, R7_S, butterfly3
from .real_radix_nets_small import dft4

X0 = "x0"


# ---------------------------------------------------------------- constants


def _cos(name, m, n, lit_d, lit_s):
    return Constant(name, lit_d, Formula("cos", m, n), "double_angle", literal_s=lit_s)


def _nsin(name, m, n, lit_d, lit_s):
    return Constant(name, lit_d, Formula("sin", m, n, scale=-1), "double_angle", literal_s=lit_s)


# The doubles of the prime tables are the cosines and sines of the angle
# formed in double arithmetic, fl(fl(2 pi k) / n); the floats are the floats
# nearest to the exact values (the same floats as those nearest to the
# doubles).
R11_COS = {
    1: _cos("c1_11", 1, 11, "0.8412535328311812", "0.8412535"),
    2: _cos("c2_11", 2, 11, "0.41541501300188644", "0.41541501"),
    3: _cos("c3_11", 3, 11, "-0.142314838273285", "-0.14231484"),
    4: _cos("c4_11", 4, 11, "-0.654860733945285", "-0.65486073"),
    5: _cos("c5_11", 5, 11, "-0.9594929736144974", "-0.959493"),
}
R11_NSIN = {
    1: _nsin("ns1_11", 1, 11, "-0.5406408174555976", "-0.54064082"),
    2: _nsin("ns2_11", 2, 11, "-0.9096319953545183", "-0.909631995"),
    3: _nsin("ns3_11", 3, 11, "-0.9898214418809328", "-0.98982144"),
    4: _nsin("ns4_11", 4, 11, "-0.7557495743542583", "-0.7557496"),
    5: _nsin("ns5_11", 5, 11, "-0.28173255684142967", "-0.28173256"),
}
R13_COS = {
    1: _cos("c1_13", 1, 13, "0.8854560256532099", "0.885456"),
    2: _cos("c2_13", 2, 13, "0.5680647467311559", "0.56806475"),
    3: _cos("c3_13", 3, 13, "0.120536680255323", "0.12053668"),
    4: _cos("c4_13", 4, 13, "-0.35460488704253545", "-0.3546049"),
    5: _cos("c5_13", 5, 13, "-0.7485107481711012", "-0.7485108"),
    6: _cos("c6_13", 6, 13, "-0.970941817426052", "-0.97094184"),
}
R13_NSIN = {
    1: _nsin("ns1_13", 1, 13, "-0.4647231720437685", "-0.46472317"),
    2: _nsin("ns2_13", 2, 13, "-0.8229838658936564", "-0.82298386"),
    3: _nsin("ns3_13", 3, 13, "-0.992708874098054", "-0.99270886"),
    4: _nsin("ns4_13", 4, 13, "-0.9350162426854148", "-0.9350162"),
    5: _nsin("ns5_13", 5, 13, "-0.6631226582407952", "-0.66312265"),
    6: _nsin("ns6_13", 6, 13, "-0.23931566428755768", "-0.23931566"),
}
# The 7-, 3- and 5-point steps use the tables of radices 7, 3 and 5 (the
# same literals, one definition).
R7_COS = dict(enumerate(R7_C, 1))
R7_NSIN = dict(enumerate(R7_S, 1))
R3_COS, R3_NSIN = R3_C1, R3_C2
R5_COS = {1: R5_C1, 2: R5_C2}
R5_NSIN = {1: R5_S1, 2: R5_S2}

CONSTANTS = {
    11: list(R11_COS.values()) + list(R11_NSIN.values()),
    12: [R3_COS, R3_NSIN],
    13: list(R13_COS.values()) + list(R13_NSIN.values()),
    14: list(R7_COS.values()) + list(R7_NSIN.values()),
    15: [R3_COS, R3_NSIN] + list(R5_COS.values()) + list(R5_NSIN.values()),
}


# ---------------------------------------------------------- signed values
#
# A partial sum travels as (node, sign): its value is sign * node. A sum whose
# first term enters with a minus sign is held negated until the next
# operation folds the sign in; every other partial sum is held as it is.


def _plus(net, a, b):
    """One rounded addition of two signed values."""
    (u, su), (v, sv) = a, b
    if su > 0 and sv > 0:
        return net.add(u, v), 1
    if su > 0:
        return net.sub(u, v), 1
    if sv > 0:
        return net.sub(v, u), 1
    return net.add(u, v), -1


def _fuse(net, value, const, sign, acc):
    """acc + sign * value * const with one rounding."""
    node, s = acc
    if s > 0:
        return (net.fma(value, const, node) if sign > 0 else net.fnma(value, const, node)), 1
    return (net.fms(value, const, node) if sign > 0 else net.fnms(value, const, node)), 1


def _sum(net, grouping, terms, x0):
    """Evaluates a sum grouping (see the module notes) over terms = {j: (value
    node, constant node, sign)} and x0 (a node, or None in a sine sum)."""
    if grouping == X0:
        return x0, 1
    if isinstance(grouping, int):
        value, const, sign = terms[grouping]
        return net.mul(value, const), sign
    if isinstance(grouping, list):
        acc = _sum(net, grouping[-1], terms, x0)
        for j in reversed(grouping[:-1]):
            value, const, sign = terms[j]
            acc = _fuse(net, value, const, sign, acc)
        return acc
    op, u, v = grouping
    assert op == "+"
    return _plus(net, _sum(net, u, terms, x0), _sum(net, v, terms, x0))


def _plain(net, grouping, leaves, x0):
    """A sum of plain additions over leaves = {j: node} and x0, in the
    grouping given."""
    if grouping == X0:
        return x0
    if isinstance(grouping, int):
        return leaves[grouping]
    op, u, v = grouping
    assert op == "+"
    return net.add(_plain(net, u, leaves, x0), _plain(net, v, leaves, x0))


def _signed_add(net, a, b, sign):
    """a + sign * b, a held as it is and b a signed value."""
    node, s = b
    return net.add(a, node) if sign * s > 0 else net.sub(a, node)


def _mirror_outputs(net, a_re, a_im, b_re, b_im, backward):
    """The outputs y_k, y_(r-k) of a cosine sum A and a sine sum B: forward
    y_k = A + i B and y_(r-k) = A - i B, backward exchanged."""
    plus_i = (_signed_add(net, a_re, b_im, -1), _signed_add(net, a_im, b_re, 1))
    minus_i = (_signed_add(net, a_re, b_im, 1), _signed_add(net, a_im, b_re, -1))
    return (minus_i, plus_i) if backward else (plus_i, minus_i)


def _pairs(net, x, r, h):
    """s_j = x_j + x_(r-j) and d_j = x_j - x_(r-j), j = 1..h, per part."""
    s, d = {}, {}
    for j in range(1, h + 1):
        (ar, ai), (br, bi) = x[j], x[r - j]
        s[j] = (net.add(ar, br), net.add(ai, bi))
        d[j] = (net.sub(ar, br), net.sub(ai, bi))
    return s, d


def _coefficient(j, k, r):
    """(table index, sine sign) of pair j in the sums of output k."""
    m = j * k % r
    return (m, 1) if 2 * m < r else (r - m, -1)


def _prime(net, pool, x, backward, r, cos, nsin, y0_grouping, cos_groupings, sin_groupings):
    """The symmetric-pair network of a prime radix: y0_grouping groups y_0
    (over the pair sums and x_0); cos_groupings(k, part) and
    sin_groupings(k, part) give the grouping of each sum (part 0 real, 1
    imaginary)."""
    h = (r - 1) // 2
    s, d = _pairs(net, x, r, h)
    y = [None] * r
    y[0] = tuple(_plain(net, y0_grouping, {j: s[j][p] for j in s}, x[0][p]) for p in (0, 1))
    for k in range(1, h + 1):
        coef = {j: _coefficient(j, k, r) for j in range(1, h + 1)}
        a, b = [], []
        for p in (0, 1):
            cterms = {j: (s[j][p], pool(cos[m]), 1) for j, (m, _) in coef.items()}
            sterms = {j: (d[j][p], pool(nsin[m]), sg) for j, (m, sg) in coef.items()}
            node, sign = _sum(net, cos_groupings(k, p), cterms, x[0][p])
            assert sign > 0
            a.append(node)
            b.append(_sum(net, sin_groupings(k, p), sterms, None))
        y[k], y[r - k] = _mirror_outputs(net, a[0], a[1], b[0], b[1], backward)
    return y


# ---------------------------------------------------------------- radix 11

_TREE4_X0_5 = ("+", ("+", ("+", 1, 2), ("+", 3, 4)), ("+", X0, 5))

# Sine sums without fused operations, k = 1..5 (the signs of the terms come
# with the coefficients).
_R11_SIN_TREES = {
    1: ("+", ("+", ("+", 1, 2), ("+", 3, 4)), 5),
    2: ("+", 1, ("+", ("+", ("+", 2, 3), 4), 5)),
    3: ("+", ("+", ("+", ("+", 1, 2), 3), 4), 5),
    4: ("+", ("+", ("+", 1, 2), 3), ("+", 4, 5)),
    5: ("+", ("+", ("+", 1, 2), ("+", 3, 4)), 5),
}


def _many_core(form):
    """The form whose network a radix without server-specific rounding runs:
    the server AVX-512 level takes the many-core one."""
    return "fma_m" if form == "fma_s" else form


def _falling(k, r, h):
    """The chain from x_0 that fuses its products in the order of falling
    constant index (the last table entry first)."""
    return sorted(range(1, h + 1), key=lambda j: _coefficient(j, k, r)[0]) + [X0]


def build11(net, x, backward, form):
    """Radix 11. Unfused: cosine sums ((p1 + p2) + (p3 + p4)) + (x0 + p5),
    sine sums by the trees above. AVX2 and server AVX-512: forward cosine
    sums the three partial sums ((1 2) + (3 4)) + (5 x0), backward ones one
    chain of five from x0 in the order of falling constant index (the order
    of the server chain is this codelet's own choice, the AVX2 one). Many-core
    AVX-512: cosine sums (1 2 3 4) + (5 x0) but the forward imaginary one, a
    chain of five from x0 by falling constant index. Sine sums one chain,
    (1 2 3 4 5) at AVX2, (5 1 2 3 4) at both AVX-512 levels."""

    def cos_grouping(k, part):
        if form == "unfused":
            return _TREE4_X0_5
        if form in ("fma_c", "fma_s"):
            return _falling(k, 11, 5) if backward else ("+", ("+", [1, 2], [3, 4]), [5, X0])
        if not backward and part == 1:
            return _falling(k, 11, 5)
        return ("+", [1, 2, 3, 4], [5, X0])

    def sin_grouping(k, part):
        if form == "unfused":
            return _R11_SIN_TREES[k]
        return [1, 2, 3, 4, 5] if form == "fma_c" else [5, 1, 2, 3, 4]

    return _prime(net, ConstantNodes(net), x, backward, 11, R11_COS, R11_NSIN, _TREE4_X0_5, cos_grouping, sin_grouping)


# ---------------------------------------------------------------- radix 13

# Cosine sums at AVX-512 (both directions) and AVX2 backward: two chains
# added, per k and part (real, imaginary).
_R13_COS_CHAINS = {
    1: (("+", [2, 4, 6, X0], [1, 3, 5]), ("+", [2, 4, 6, X0], [1, 3, 5])),
    2: (("+", [1, 5, 4, X0], [6, 2, 3]), ("+", [1, 2, 3, X0], [6, 5, 4])),
    3: (("+", [1, 2, 6, X0], [4, 5, 3]), ("+", [5, 3, 2, X0], [4, 1, 6])),
    4: (("+", [1, 2, 5, X0], [3, 6, 4]), ("+", [6, 1, 5, X0], [3, 4, 2])),
    5: (("+", [1, 2, 4, X0], [5, 3, 6]), ("+", [3, 6, 4, X0], [5, 2, 1])),
    6: (("+", [1, 6, 5, X0], [2, 4, 3]), ("+", [4, 5, 1, X0], [2, 6, 3])),
}
_R13_SIN_TREES = {
    1: ("+", ("+", ("+", 1, 2), ("+", 3, 4)), ("+", 5, 6)),
    2: ("+", ("+", 1, 2), ("+", ("+", ("+", 3, 4), 5), 6)),
    3: ("+", ("+", 1, ("+", ("+", 2, 3), 4)), ("+", 5, 6)),
    4: ("+", ("+", ("+", 1, 2), 3), ("+", ("+", 4, 5), 6)),
    5: ("+", ("+", ("+", 1, 2), ("+", ("+", 3, 4), 5)), 6),
    6: ("+", ("+", ("+", 1, 2), ("+", 3, 4)), ("+", 5, 6)),
}
# Fused sine sums: k -> {form or (form, direction): (real, imaginary)}.
_R13_SIN_CHAINS = {
    1: {"fma_m": ("+", [1, 2, 3, 4], [5, 6]), "fma_c": ("+", [1, 3, 5], [2, 4, 6])},
    2: {"all": ("+", [1, 2], [6, 5, 3, 4])},
    3: {"all": ("+", [1, 4, 2, 3], [5, 6])},
    4: {"all": ("+", [3, 1, 2], [6, 4, 5])},
}


def _r13_fused_sine(k, part, form, backward):
    if k in _R13_SIN_CHAINS:
        table = _R13_SIN_CHAINS[k]
        return table["all"] if "all" in table else table[form]
    if k == 5:
        if part == 0:
            return [6, 5, 3, 2, 1, 4]
        return [6, 1, 5, 2, 3, 4] if (form, backward) == ("fma_c", False) else [6, 5, 1, 3, 2, 4]
    if form == "fma_m":
        return ("+", [1, 2, 4, 3], [5, 6])
    if part == 0:
        return ("+", [4, 5, 1], [2, 6, 3])
    return ("+", [1, 6, 5], [2, 4, 3]) if backward else ("+", [1, 4, 6], [2, 3, 5])


def build13(net, x, backward, form):
    """Radix 13. Unfused: cosine sums ((p1 + p2) + (p3 + p4)) + (x0 + (p5 + p6)),
    sine sums by the trees above. AVX2 forward cosine sums
    ((1 2) + (3 4)) + (x0 + (5 6)); AVX2 backward and AVX-512 cosine sums
    two chains per the table above; fused sine sums per k, part, form and
    direction. Both AVX-512 levels run the same network."""
    form = _many_core(form)
    base = ("+", ("+", 1, 2), ("+", 3, 4))
    y0 = ("+", base, ("+", ("+", X0, 5), 6)) if form == "fma_m" else ("+", base, ("+", X0, ("+", 5, 6)))

    def cos_grouping(k, part):
        if form == "unfused":
            return ("+", base, ("+", X0, ("+", 5, 6)))
        if form == "fma_c" and not backward:
            return ("+", ("+", [1, 2], [3, 4]), ("+", X0, [5, 6]))
        return _R13_COS_CHAINS[k][part]

    def sin_grouping(k, part):
        if form == "unfused":
            return _R13_SIN_TREES[k]
        return _r13_fused_sine(k, part, form, backward)

    return _prime(net, ConstantNodes(net), x, backward, 13, R13_COS, R13_NSIN, y0, cos_grouping, sin_grouping)


# ---------------------------------------------------------------- radix 12


def build12(net, x, backward, form):
    """Radix 12 = 4 x 3, prime-factor. The 3-point steps form T with one
    fused step wherever fused operations exist; their c2 products are fused
    into the outputs at AVX-512 and in the AVX2 backward network, rounded
    first in the AVX2 forward one. Both AVX-512 levels run the same
    network."""
    form = _many_core(form)
    pool = ConstantNodes(net)
    fused = form != "unfused"
    fuse_sine = form == "fma_m" or (form == "fma_c" and backward)
    groups = []
    for a in range(4):
        b = [x[(3 * a + 4 * q) % 12] for q in range(3)]
        groups.append(butterfly3(net, pool(R3_COS), pool(R3_NSIN), b[0], b[1], b[2], backward, fused, fuse_sine))
    y = [None] * 12
    for q in range(3):
        col = dft4(net, [groups[a][q] for a in range(4)], backward)
        for lam in range(4):
            y[(9 * lam + 4 * q) % 12] = col[lam]
    return y


# ---------------------------------------------------------------- radix 14


def build14(net, x, backward, form):
    """Radix 14 = 2 x 7, prime-factor: 7-point DFTs of the even inputs and of
    x7, x9, x11, x13, x1, x3, x5, then 2-point butterflies. 7-point sums:
    unfused (p1 + p2) + (x0 + p3) and sine (p1 + p2) + p3; AVX2 forward
    cosine sums (1 2) + (3 x0), the imaginary part of A_3 (1 2) + (x0 + 3);
    AVX2 backward and AVX-512 cosine sums one chain from x0, the c3 term
    first, then c2, then c1, except the real part of A_3 (both groups at
    AVX2, the even group at AVX-512), where the c2 term precedes the c3 term;
    fused sine sums the chain (3 1 2). Both AVX-512 levels run the same
    network."""
    form = _many_core(form)
    pool = ConstantNodes(net)
    halves = []
    for group in range(2):
        g = [x[(2 * b + 7 * group) % 14] for b in range(7)]

        def cos_grouping(k, part, group=group):
            if form == "unfused":
                return ("+", ("+", 1, 2), ("+", X0, 3))
            if form == "fma_c" and not backward:
                if k == 3 and part == 1:
                    return ("+", [1, 2], ("+", X0, 3))
                return ("+", [1, 2], [3, X0])
            chain = _falling(k, 7, 3)
            if k == 3 and part == 0 and (form == "fma_c" or group == 0):
                # The c2 term (pair 3) before the c3 term (pair 1).
                chain = [2, 1, 3, X0]
            return chain

        def sin_grouping(k, part):
            return ("+", ("+", 1, 2), 3) if form == "unfused" else [3, 1, 2]

        y0 = ("+", ("+", 1, 2), ("+", X0, 3))
        halves.append(_prime(net, pool, g, backward, 7, R7_COS, R7_NSIN, y0, cos_grouping, sin_grouping))
    P, Q = halves
    y = [None] * 14
    for m in range(7):
        both = (net.add(P[m][0], Q[m][0]), net.add(P[m][1], Q[m][1]))
        diff = (net.sub(P[m][0], Q[m][0]), net.sub(P[m][1], Q[m][1]))
        even, odd = (m, m + 7) if m % 2 == 0 else (m + 7, m)
        y[even], y[odd] = both, diff
    return y


# ---------------------------------------------------------------- radix 15


def build15(net, x, backward, form):
    """Radix 15 = 5 x 3, prime-factor: three 5-point DFTs of
    (x_(5g + 3m) mod 15), then five 3-point DFTs. 5-point sums: fused
    a1 = s1 C1 + (s2 C2 + z0), a2 = s2 C1 + (s1 C2 + z0), b1 = d1 S1 + rd(S2 d2),
    b2 = d1 S2 - rd(S1 d2) (rd: the product rounded first); unfused
    (C s1 + C s2) + z0 and S d1 +- S d2. The server AVX-512 forward network
    forms the real part of group 0's a1 as (s1 C1 + rd(s2 C2)) + z0 instead
    (which of the two products is rounded is this codelet's own choice: the
    C2 one, the product the chain takes first). 3-point steps: T = P h + G0
    fused wherever fused operations exist; the c products fused into the
    outputs only in the many-core AVX-512 backward network."""

    def cos_grouping(k, part, group):
        if form == "unfused":
            return ("+", ("+", 1, 2), X0)
        if (form, backward, group, k, part) == ("fma_s", False, 0, 1, 0):
            return ("+", [1, 2], X0)
        return [1, 2, X0] if k == 1 else [2, 1, X0]

    def sin_grouping(k, part):
        return ("+", 1, 2) if form == "unfused" else [1, 2]

    pool = ConstantNodes(net)
    y0 = ("+", X0, ("+", 1, 2))
    groups = []
    for g in range(3):
        z = [x[(5 * g + 3 * m) % 15] for m in range(5)]
        groups.append(_prime(net, pool, z, backward, 5, R5_COS, R5_NSIN, y0,
                             lambda k, part, g=g: cos_grouping(k, part, g), sin_grouping))
    fused = form != "unfused"
    fuse_sine = form == "fma_m" and backward
    y = [None] * 15
    for p in range(5):
        col = butterfly3(net, pool(R3_COS), pool(R3_NSIN), groups[0][p], groups[1][p], groups[2][p], backward, fused,
                         fuse_sine)
        for q in range(3):
            y[(10 * q + 6 * p) % 15] = col[q]
    return y


NETWORKS = {11: build11, 12: build12, 13: build13, 14: build14, 15: build15}
