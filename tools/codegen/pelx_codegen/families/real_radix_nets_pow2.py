"""Networks of the real batch radix codelets of radices 8, 16 and 32 (see
real_radix_nets for the builders' form).

All three are decimations in time built from one 4-point butterfly:
  radix 8:  2 x 4, pairs x_j +- x_(j+4), two 4-point DFTs (even and odd
            points), twiddles w, w^2 = -+i, w^3 on the odd half, 2-point
            butterflies;
  radix 16: 4 x 4, a 4-point DFT per input group (x_q, x_(q+4), x_(q+8),
            x_(q+12)), nine twiddles w^(q r), a 4-point DFT per output column;
  radix 32: 4 x 8, a 4-point DFT per column (x_v, x_(v+8), x_(v+16), x_(v+24)),
            twiddles w^(v q), then per row the radix-8 network above.

Products by +-i are exchanges of the parts with the sign folded into the next
addition or subtraction; the one exception is the column twiddle w^8 of radix
32, which is the exchange with one explicit sign flip.

The two ways of multiplying by (+-1 +- i) sqrt(1/2) round differently and are
kept apart: the internal twiddles of radices 16 and 32 form the sum
and the difference of the parts first and multiply them by +-sqrt(1/2); the
odd-half twiddles of the radix-8 network (radix 8 and the rows of radix 32)
multiply the parts first and add the products, fused at the FMA levels.

A general twiddle a + i b times alpha + i beta is (a alpha - b beta) +
i (b alpha + a beta): the FMA levels round the products with beta on their own
and fuse those with alpha; AVX rounds all four products and adds them.

The FMA levels (fma_c, fma_m, fma_s) share one network, except where a level
fuses more: the backward radix-16 codelets of every FMA level, and the
backward radix-32 codelets of the many-core AVX-512 level (fma_m), leave some
sqrt(1/2) twiddles unrounded and fuse them into the butterfly sums that read
them. The server AVX-512 level (fma_s) rounds those radix-32 twiddles as AVX2
does.
"""

from ..constants import Constant, Formula
from ..netlist import NetError
from .real_radix_nets import FORMS, ConstantNodes


def _pair(name, literal_d, func, k, n, literal_s, ulp=0):
    """A constant and its negative, both stored (no network negates a
    constant at run time)."""
    pos = Constant(name, literal_d, Formula(func, k, n), ulp=ulp, literal_s=literal_s)
    neg = Constant("-" + name, "-" + literal_d, Formula(func, k, n, scale=-1), ulp=-ulp, literal_s="-" + literal_s)
    return {name: pos, "-" + name: neg}


# cos and sin of multiples of pi/16, as the literals the codelets store. The
# double s1 is one unit in the last place below the double nearest sin(pi/16)
# (it is the double sine of the double nearest pi/16).
CONSTANTS = {}
CONSTANTS.update(_pair("r", "0.7071067811865476", "cos", 1, 8, "0.70710677"))
CONSTANTS.update(_pair("c2", "0.9238795325112867", "cos", 1, 16, "0.9238795"))
CONSTANTS.update(_pair("s2", "0.3826834323650898", "sin", 1, 16, "0.38268343"))
CONSTANTS.update(_pair("c1", "0.9807852804032304", "cos", 1, 32, "0.98078525"))
CONSTANTS.update(_pair("s1", "0.19509032201612825", "sin", 1, 32, "0.19509032", ulp=-1))
CONSTANTS.update(_pair("c3", "0.8314696123025452", "cos", 3, 32, "0.8314696"))
CONSTANTS.update(_pair("s3", "0.5555702330196022", "sin", 3, 32, "0.55557024"))


class _Consts(ConstantNodes):
    """The constant nodes of one network by name, each made at its first use."""

    def __getitem__(self, name):
        return self(CONSTANTS[name])


class _Fused:
    """A component not yet rounded: sign * g * x, formed inside the fused
    operation of the sum or difference that reads it."""

    __slots__ = ("g", "x", "sign")

    def __init__(self, g, x, sign=1):
        self.g, self.x, self.sign = g, x, sign


class _Rot:
    """k * i * z (k = +1 or -1), never formed: the sum or difference that
    reads it takes the exchanged parts with the sign folded in."""

    __slots__ = ("z", "k")

    def __init__(self, z, k):
        self.z, self.k = z, k


def _comb(net, u, v, minus):
    """u + v, or u - v with minus, of two components, one of which may be a
    _Fused product."""
    if isinstance(v, _Fused):
        sign = -v.sign if minus else v.sign
        return (net.fma if sign > 0 else net.fnma)(v.g, v.x, u)
    if isinstance(u, _Fused):
        if minus:
            return (net.fms if u.sign > 0 else net.fnms)(u.g, u.x, v)
        return (net.fma if u.sign > 0 else net.fnma)(u.g, u.x, v)
    return net.sub(u, v) if minus else net.add(u, v)


def _add(net, u, v):
    """u + v of two points; v may be a _Rot."""
    if isinstance(v, _Rot):
        return _sub(net, u, _Rot(v.z, -v.k))
    return (_comb(net, u[0], v[0], False), _comb(net, u[1], v[1], False))


def _sub(net, u, v):
    """u - v of two points; v may be a _Rot: u - i z = (u.re + z.im,
    u.im - z.re), u + i z = (u.re - z.im, u.im + z.re)."""
    if isinstance(v, _Rot):
        z, plus_i = v.z, v.k < 0
        return (_comb(net, u[0], z[1], plus_i), _comb(net, u[1], z[0], not plus_i))
    return (_comb(net, u[0], v[0], True), _comb(net, u[1], v[1], True))


def _dft4(net, p, backward):
    """The 4-point DFT of p[0..3]: first p0 +- p2 and p1 +- p3, then the sums
    and differences of those, with -+i on the odd difference."""
    s02, d02 = _add(net, p[0], p[2]), _sub(net, p[0], p[2])
    s13, d13 = _add(net, p[1], p[3]), _sub(net, p[1], p[3])
    k = 1 if backward else -1  # y_1 = d02 + k i d13, y_3 = d02 - k i d13
    y0, y2 = _add(net, s02, s13), _sub(net, s02, s13)
    y1, y3 = _add(net, d02, _Rot(d13, k)), _sub(net, d02, _Rot(d13, k))
    return [y0, y1, y2, y3]


def _times_g(net, z, g, plus, form):
    """z = a + i b times (1 - i) g (plus) or (1 + i) g (not plus), parts
    multiplied first: p = g b once, then (g a + p, p - g a) or (g a - p,
    g a + p), one fused multiply-add per part at the FMA levels, both products
    rounded and added at AVX."""
    a, b = z
    if form == "unfused":
        ga, p = net.mul(a, g), net.mul(b, g)
        if plus:
            return (net.add(ga, p), net.sub(p, ga))
        return (net.sub(ga, p), net.add(ga, p))
    p = net.mul(b, g)
    if plus:
        return (net.fma(a, g, p), net.fnma(a, g, p))
    return (net.fms(a, g, p), net.fma(a, g, p))


def _dft8(net, t, backward, form, K):
    """The 8-point DFT of t[0..7]: 4-point DFTs E of the even and O of the odd
    points (first t_j +- t_(j+4)), O_1 times w, O_2 times w^2 = -+i, O_3 times
    w^3, then y_m = E_m + O_m and y_(m+4) = E_m - O_m."""
    e = _dft4(net, [t[0], t[2], t[4], t[6]], backward)
    o = _dft4(net, [t[1], t[3], t[5], t[7]], backward)
    # w = (1 -+ i) r, w^3 = -(1 +- i) r: forward w and backward w^3 take the
    # (g a + p, p - g a) form.
    o1 = _times_g(net, o[1], K["r"], not backward, form)
    o3 = _times_g(net, o[3], K["-r"], backward, form)
    o2 = _Rot(o[2], 1 if backward else -1)
    ow = [o[0], o1, o2, o3]
    y = [None] * 8
    for m in range(4):
        y[m] = _add(net, e[m], ow[m])
        y[m + 4] = _sub(net, e[m], ow[m])
    return y


def _sum_first(net, z, terms, fused=False):
    """A product by (+-1 +- i) sqrt(1/2) that forms the sum and difference of
    the parts first: terms gives, per output part, (constant node, "a+b",
    "a-b" or "b-a", sign). Rounded, each part is one product by its constant
    (sign 1); with fused the products stay unrounded (_Fused, sign carried)
    for the sums that read them."""
    a, b = z
    made = {}
    for _, kind, _ in terms:
        if kind not in made:
            made[kind] = net.add(a, b) if kind == "a+b" else net.sub(a, b) if kind == "a-b" else net.sub(b, a)
    if fused:
        return tuple(_Fused(g, made[kind], sign) for g, kind, sign in terms)
    return tuple(net.mul(g, made[kind]) for g, kind, _ in terms)


def _check_form(net, form):
    if form not in FORMS:
        raise NetError("%s: unknown form %r" % (net.name, form))


# ---- radix 8 ----


def build8(net, x, backward, form):
    _check_form(net, form)
    return _dft8(net, x, backward, form, _Consts(net))


def _times_alpha_beta(net, z, alpha, beta, form):
    """z = a + i b times alpha + i beta: (a alpha - b beta, b alpha + a beta).
    FMA levels round the beta product on its own and fuse the alpha one."""
    a, b = z
    if form == "unfused":
        return (net.sub(net.mul(a, alpha), net.mul(b, beta)), net.add(net.mul(b, alpha), net.mul(a, beta)))
    p = net.mul(b, beta)
    re = net.fms(a, alpha, p)
    q = net.mul(a, beta)
    return (re, net.fma(b, alpha, q))


# ---- radix 16 ----

# Factor alpha + i beta of the general twiddles w^e, e = 1, 3, 9, by direction.
_R16_GENERAL = {
    False: {1: ("c2", "-s2"), 3: ("s2", "-c2"), 9: ("-c2", "s2")},
    True: {1: ("c2", "s2"), 3: ("s2", "c2"), 9: ("-c2", "-s2")},
}
# The sqrt(1/2) twiddles w^2 and w^6: per part (constant, sum or difference).
_R16_HALF = {
    False: {2: (("r", "a+b"), ("r", "b-a")), 6: (("-r", "a-b"), ("-r", "a+b"))},
    True: {2: (("r", "a-b"), ("r", "a+b")), 6: (("-r", "a+b"), ("r", "a-b"))},
}


def _twiddle16(net, u, q, r, backward, form, K, fused_half=None):
    """V(q, r) = U(q, r) w^(q r). fused_half: keep the sqrt(1/2) product
    unrounded with this one constant for both parts (the constant's sign is
    carried by the fused operation)."""
    e = q * r
    z = u[q][r]
    if q == 0 or r == 0:
        return z
    if e == 4:
        return _Rot(z, 1 if backward else -1)
    if e in (2, 6):
        terms = _R16_HALF[backward][e]
        if fused_half is not None:
            # g x with g = +-fused_half: the sign moves into the fused form.
            return _sum_first(net, z, [(K[fused_half], kind, 1 if c == fused_half else -1) for c, kind in terms],
                              fused=True)
        return _sum_first(net, z, [(K[c], kind, 1) for c, kind in terms])
    alpha, beta = _R16_GENERAL[backward][e]
    return _times_alpha_beta(net, z, K[alpha], K[beta], form)


def build16(net, x, backward, form):
    _check_form(net, form)
    K = _Consts(net)
    # Stage 1: a 4-point DFT per input group q: U[q][r].
    u = [_dft4(net, [x[q], x[q + 4], x[q + 8], x[q + 12]], backward) for q in range(4)]
    y = [None] * 16

    def column(r, v):
        out = _dft4(net, v, backward)
        for s in range(4):
            y[r + 4 * s] = out[s]

    if not backward:
        # All nine twiddles, then the columns.
        v = [[_twiddle16(net, u, q, r, backward, form, K) for r in range(4)] for q in range(4)]
        for r in range(4):
            column(r, [v[q][r] for q in range(4)])
        return y
    fused = form != "unfused"
    for r in range(4):
        v = []
        for q in range(4):
            # At the FMA levels the sqrt(1/2) twiddles of U(2, 1), U(2, 3) and
            # U(1, 2) are fused into the column sums that read them (with
            # +sqrt(1/2) in columns 1 and 2, -sqrt(1/2) in column 3);
            # V(3, 2) is rounded on its own.
            half = None
            if fused and (q, r) in ((2, 1), (1, 2)):
                half = "r"
            elif fused and (q, r) == (2, 3):
                half = "-r"
            v.append(_twiddle16(net, u, q, r, backward, form, K, half))
        column(r, v)
    return y


# ---- radix 32 ----

# w^e = C -+ i S for the column exponents e = v q (e = 4, 8, 12 are formed
# otherwise): the factor alpha + i beta has alpha = C and beta = -S forward,
# +S backward.
_R32_CS = {
    1: ("c1", "s1"), 2: ("c2", "s2"), 3: ("c3", "s3"), 5: ("s3", "c3"), 6: ("s2", "c2"), 7: ("s1", "c1"),
    9: ("-s1", "c1"), 10: ("-s2", "c2"), 14: ("-c2", "s2"), 15: ("-c1", "s1"), 18: ("-c2", "-s2"),
    21: ("-s3", "-c3"),
}
# w^4 and w^12: sum and difference first, then one product by +-r per part.
_R32_HALF = {
    False: {4: (("r", "a+b"), ("r", "b-a")), 12: (("r", "b-a"), ("-r", "a+b"))},
    True: {4: (("r", "a-b"), ("r", "a+b")), 12: (("-r", "a+b"), ("r", "a-b"))},
}


def build32(net, x, backward, form):
    _check_form(net, form)
    K = _Consts(net)
    # Column stage: T[q][v] = Y_q of column v times w^(v q).
    t = [[None] * 8 for _ in range(4)]
    for v in range(8):
        col = _dft4(net, [x[v], x[v + 8], x[v + 16], x[v + 24]], backward)
        t[0][v] = col[0]
        for q in range(1, 4):
            e, z = v * q, col[q]
            if e == 0:
                t[q][v] = z
            elif e == 8:
                t[q][v] = net.times_plus_i(z) if backward else net.times_minus_i(z)
            elif e in (4, 12):
                # The many-core AVX-512 backward network keeps T_4 of rows 1
                # and 3 and T_2 of row 2 unrounded for T_0 +- T_4 and
                # T_2 +- T_6.
                fused = form == "fma_m" and backward and (v, q) in ((4, 1), (4, 3), (2, 2))
                t[q][v] = _sum_first(net, z, [(K[c], kind, 1) for c, kind in _R32_HALF[backward][e]], fused)
            else:
                C, S = _R32_CS[e]
                if not backward:
                    S = S[1:] if S.startswith("-") else "-" + S
                t[q][v] = _times_alpha_beta(net, z, K[C], K[S], form)
    # Row stage: an 8-point DFT per row q; its outputs are y_(q + 4 m).
    y = [None] * 32
    for q in range(4):
        out = _dft8(net, t[q], backward, form, K)
        for m in range(8):
            y[q + 4 * m] = out[m]
    return y


NETWORKS = {8: build8, 16: build16, 32: build32}
