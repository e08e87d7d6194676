"""Networks of the real batch radix codelets of radices 3, 5, 6, 7, 9 and 10 (see
real_radix_nets for the builders' form).

Radices 3, 5 and 7 are prime butterflies on the symmetric input pairs
(x_j + x_(r-j), x_j - x_(r-j)); radix 9 is 3 x 3 with four inner twiddle
factors; radices 6 and 10 are prime-factor butterflies 2 x 3 and 2 x 5, two
length-3 or length-5 butterflies on index-permuted halves of the input and
then length-2 butterflies into permuted outputs, with no twiddle factor.

The sines are held negated, as the constant table of every level keeps them,
and a term that needs the other sign is subtracted. The grouping of every sum
and the place of every fused step are those each level's codelet is defined
with, so that its results are reproducible bit for bit: the product forms
differ between the levels and, at some levels, between the directions. The
two AVX-512 levels fuse alike except in the forward radix-6 and radix-10
codelets, where the server level ("fma_s") rounds some products that the
many-core level ("fma_m") fuses.
"""

from ..constants import Constant, Formula

# Radix 3 (shared with radices 6 and 9): cos(2 pi/3) and -sin(2 pi/3).
R3_C1 = Constant("r3_c1", "-0.5", Formula("cos", 1, 3), literal_s="-0.5")
R3_C2 = Constant("r3_c2", "-0.8660254037844386", Formula("sin", 1, 3, scale=-1), literal_s="-0.86602539")

# Radix 5 (shared with radix 10): cos(2 pi q/5) and -sin(2 pi q/5), q = 1, 2. The
# held doubles of cos(4 pi/5) and -sin(4 pi/5) are one unit in the last place
# from the nearest (toward zero for the cosine, away from zero for the sine);
# the floats are the nearest.
R5_C1 = Constant("r5_c1", "0.30901699437494745", Formula("cos", 1, 5), literal_s="0.30901700")
R5_C2 = Constant("r5_c2", "-0.8090169943749473", Formula("cos", 2, 5), ulp=1, literal_s="-0.80901700")
R5_S1 = Constant("r5_s1", "-0.9510565162951535", Formula("sin", 1, 5, scale=-1), literal_s="-0.95105654")
R5_S2 = Constant("r5_s2", "-0.5877852522924732", Formula("sin", 2, 5, scale=-1), ulp=-1, literal_s="-0.58778524")

# Radix 7: cos(2 pi q/7) and -sin(2 pi q/7), q = 1, 2, 3. The doubles are those
# of the angle formed in double arithmetic (four of the six are not the
# nearest to the exact values); the floats are the nearest.
R7_C = [
    Constant("r7_c1", "0.6234898018587336", Formula("cos", 1, 7), "double_angle", literal_s="0.62348980"),
    Constant("r7_c2", "-0.22252093395631434", Formula("cos", 2, 7), "double_angle", literal_s="-0.22252093"),
    Constant("r7_c3", "-0.900968867902419", Formula("cos", 3, 7), "double_angle", literal_s="-0.90096885"),
]
R7_S = [
    Constant("r7_s1", "-0.7818314824680298", Formula("sin", 1, 7, scale=-1), "double_angle", literal_s="-0.78183150"),
    Constant("r7_s2", "-0.9749279121818236", Formula("sin", 2, 7, scale=-1), "double_angle", literal_s="-0.97492790"),
    Constant("r7_s3", "-0.43388373911755823", Formula("sin", 3, 7, scale=-1), "double_angle", literal_s="-0.43388373"),
]

# Radix 9 inner twiddles: cos(2 pi q/9) and -sin(2 pi q/9), q = 1, 2, 4.
R9_C1 = Constant("r9_c1", "0.766044443118978", Formula("cos", 1, 9), literal_s="0.76604444")
R9_S1 = Constant("r9_s1", "-0.6427876096865394", Formula("sin", 1, 9, scale=-1), literal_s="-0.64278764")
R9_C2 = Constant("r9_c2", "0.17364817766693036", Formula("cos", 2, 9), literal_s="0.17364818")
R9_S2 = Constant("r9_s2", "-0.984807753012208", Formula("sin", 2, 9, scale=-1), literal_s="-0.98480773")
R9_C4 = Constant("r9_c4", "-0.9396926207859084", Formula("cos", 4, 9), literal_s="-0.93969262")
R9_S4 = Constant("r9_s4", "-0.3420201433256687", Formula("sin", 4, 9, scale=-1), literal_s="-0.34202015")

CONSTANTS = (R3_C1, R3_C2, R5_C1, R5_C2, R5_S1, R5_S2) + tuple(R7_C) + tuple(R7_S) + (R9_C1, R9_S1, R9_C2, R9_S2, R9_C4, R9_S4)


def _csum(net, a, b):
    return (net.add(a[0], b[0]), net.add(a[1], b[1]))


def _cdiff(net, a, b):
    return (net.sub(a[0], b[0]), net.sub(a[1], b[1]))


def _plus_i(net, a, b):
    """a + i*b and a - i*b, b given by its parts: (a.re - b.im, a.im + b.re),
    (a.re + b.im, a.im - b.re)."""
    return (net.sub(a[0], b[1]), net.add(a[1], b[0])), (net.add(a[0], b[1]), net.sub(a[1], b[0]))


def butterfly3(net, h, m, a, b, c, backward, fuse_t, fuse_sine):
    """The 3-point DFT of (a, b, c): s = b + c, d = b - c, z0 = a + s,
    t = a + h*s; forward z1 = t + i*m*d and z2 = t - i*m*d (m = -sin(2 pi/3)),
    backward the two exchanged. t is one fused step where fuse_t; the four
    sine terms t.re -/+ m*d.im, t.im +/- m*d.re are one fused step each where
    fuse_sine, else m*d is rounded once and then added and subtracted."""
    s = _csum(net, b, c)
    d = _cdiff(net, b, c)
    z0 = _csum(net, a, s)
    if fuse_t:
        t = (net.fma(h, s[0], a[0]), net.fma(h, s[1], a[1]))
    else:
        t = (net.add(a[0], net.mul(h, s[0])), net.add(a[1], net.mul(h, s[1])))
    if fuse_sine:
        lo = (net.fnma(m, d[1], t[0]), net.fma(m, d[0], t[1]))
        hi = (net.fma(m, d[1], t[0]), net.fnma(m, d[0], t[1]))
    else:
        u = (net.mul(m, d[0]), net.mul(m, d[1]))
        lo, hi = _plus_i(net, t, u)
    return (z0, hi, lo) if backward else (z0, lo, hi)


def _butterfly5(net, k, g, backward, form, split_p1_re=False):
    """The 5-point DFT of g on the symmetric pairs a_q = g_q + g_(5-q),
    b_q = g_q - g_(5-q): G0 = g0 + (a1 + a2); the cosine sums
    p1 = g0 + c2*a2 + c1*a1, p2 = g0 + c2*a1 + c1*a2 (two fused steps onto g0,
    the c2 term first; unfused g0 + (c1*a1 + c2*a2) and g0 + (c2*a1 + c1*a2));
    the sine sums q1 = s1*b1 + s2*b2, q2 = s2*b1 - s1*b2 (the b2 product
    rounded, then the b1 term fused; unfused every product rounded); forward
    G1 = p1 + i*q1, G4 = p1 - i*q1, G2 = p2 + i*q2, G3 = p2 - i*q2, backward
    G1 with G4 and G2 with G3 exchanged.

    split_p1_re (fused forms only): the real part of p1 is one plain
    multiply, one fused step and g0 added last, (c1*a1 fused onto the rounded
    c2*a2) + g0. Which product is the plain one is this codelet's choice: the
    c2 product, the one the chain onto g0 takes in first."""
    c1, c2, s1, s2 = k
    a1, b1 = _csum(net, g[1], g[4]), _cdiff(net, g[1], g[4])
    a2, b2 = _csum(net, g[2], g[3]), _cdiff(net, g[2], g[3])
    g0 = _csum(net, g[0], _csum(net, a1, a2))
    p1, p2, q1, q2 = [], [], [], []
    for part in (0, 1):
        x0 = g[0][part]
        if form == "unfused":
            p1.append(net.add(x0, net.add(net.mul(c1, a1[part]), net.mul(c2, a2[part]))))
            p2.append(net.add(x0, net.add(net.mul(c2, a1[part]), net.mul(c1, a2[part]))))
            q1.append(net.add(net.mul(s1, b1[part]), net.mul(s2, b2[part])))
            q2.append(net.sub(net.mul(s2, b1[part]), net.mul(s1, b2[part])))
        else:
            if split_p1_re and part == 0:
                p1.append(net.add(net.fma(c1, a1[part], net.mul(c2, a2[part])), x0))
            else:
                p1.append(net.fma(c1, a1[part], net.fma(c2, a2[part], x0)))
            p2.append(net.fma(c1, a2[part], net.fma(c2, a1[part], x0)))
            q1.append(net.fma(b1[part], s1, net.mul(b2[part], s2)))
            q2.append(net.fms(b1[part], s2, net.mul(b2[part], s1)))
    g1, g4 = _plus_i(net, p1, q1)
    g2, g3 = _plus_i(net, p2, q2)
    if backward:
        g1, g4, g2, g3 = g4, g1, g3, g2
    return [g0, g1, g2, g3, g4]


def build3(net, x, backward, form):
    """Radix 3: s = x1 + x2, d = x1 - x2, y0 = x0 + s, t = x0 + c1*s; forward
    y1 = t + i*c2*d, y2 = t - i*c2*d, backward exchanged. t fuses at AVX2 and
    AVX-512; the sine terms fuse at both AVX-512 levels in both directions and
    at AVX2 in the forward direction only."""
    h, m = net.const(R3_C1), net.const(R3_C2)
    fused = form != "unfused"
    fuse_sine = form in ("fma_m", "fma_s") or (form == "fma_c" and not backward)
    return list(butterfly3(net, h, m, x[0], x[1], x[2], backward, fused, fuse_sine))


def build6(net, x, backward, form):
    """Radix 6 = 2 x 3, prime-factor maps: A = DFT3(x0, x2, x4),
    B = DFT3(x3, x5, x1), then y0 = A0 + B0, y3 = A0 - B0, y4 = A1 + B1,
    y1 = A1 - B1, y2 = A2 + B2, y5 = A2 - B2. In the length-3 butterflies t
    fuses at AVX2 and AVX-512; the sine terms fuse at many-core AVX-512 in
    both directions and at server AVX-512 and AVX2 backward, while server
    AVX-512 and AVX2 forward round c2*d once and then add and subtract it (so
    the server network is the AVX2 one)."""
    h, m = net.const(R3_C1), net.const(R3_C2)
    fused = form != "unfused"
    fuse_sine = form == "fma_m" or (form in ("fma_c", "fma_s") and backward)
    a = butterfly3(net, h, m, x[0], x[2], x[4], backward, fused, fuse_sine)
    b = butterfly3(net, h, m, x[3], x[5], x[1], backward, fused, fuse_sine)
    y = [None] * 6
    for k, (even, odd) in enumerate(((0, 3), (4, 1), (2, 5))):
        y[even] = _csum(net, a[k], b[k])
        y[odd] = _cdiff(net, a[k], b[k])
    return y


def build5(net, x, backward, form):
    """Radix 5: the 5-point butterfly on the inputs in natural order."""
    k = [net.const(c) for c in (R5_C1, R5_C2, R5_S1, R5_S2)]
    return _butterfly5(net, k, x, backward, form)


def build10(net, x, backward, form):
    """Radix 10 = 2 x 5, prime-factor maps: Y = DFT5(x0, x2, x4, x6, x8),
    Z = DFT5(x5, x7, x9, x1, x3), then y_k = Y_(k mod 5) + Z_(k mod 5) for even
    k and Y_(k mod 5) - Z_(k mod 5) for odd k. The forward server AVX-512
    codelet forms the real part of the first cosine sum of Y apart (see
    _butterfly5); everything else fuses as at AVX2 and many-core AVX-512."""
    k = [net.const(c) for c in (R5_C1, R5_C2, R5_S1, R5_S2)]
    split = form == "fma_s" and not backward
    yy = _butterfly5(net, k, [x[0], x[2], x[4], x[6], x[8]], backward, form, split)
    zz = _butterfly5(net, k, [x[5], x[7], x[9], x[1], x[3]], backward, form)
    y = [None] * 10
    for q in range(5):
        even, odd = (q, q + 5) if q % 2 == 0 else (q + 5, q)
        y[even] = _csum(net, yy[q], zz[q])
        y[odd] = _cdiff(net, yy[q], zz[q])
    return y


# Radix 7 coefficient indices (0-based into R7_C / R7_S): a_k = x0 + sum_j
# C[cos_k[j]] * s_(j+1); b_k = sum_j sign_k[j] * S[sin_k[j]] * d_(j+1).
_R7_COS = ((0, 1, 2), (1, 2, 0), (2, 0, 1))
_R7_SIN = ((0, 1, 2), (1, 2, 0), (2, 0, 1))
_R7_SIGN = ((1, 1, 1), (1, -1, -1), (1, -1, 1))
# The order of the fused steps onto x0, by the index of the constant: the C3
# term, the C2 term, the C1 term for a1 and a2; C2, C3, C1 for a3.
_R7_CHAIN = ((2, 1, 0), (2, 1, 0), (1, 2, 0))


def build7(net, x, backward, form):
    """Radix 7: s_j = x_j + x_(7-j), d_j = x_j - x_(7-j), y0 = (s1 + s2) +
    (x0 + s3), the cosine sums a_k and sine sums b_k, forward y_k = a_k + i*b_k
    and y_(7-k) = a_k - i*b_k, backward exchanged.

    Cosine sums: both AVX-512 levels and AVX2 backward three fused steps onto x0 (a1, a2:
    the C3, C2, C1 terms; a3: the C2, C3, C1 terms); AVX2 forward (the s1 term
    fused onto the rounded s2 product) + (the s3 term fused onto x0), except
    that the imaginary part of a3 rounds its s3 product before adding x0;
    AVX (C*s1 + C*s2) + (x0 + C*s3). Sine sums: the d2 product rounded, then
    the d1 and the d3 terms fused (AVX: (S*d1 +/- S*d2) +/- S*d3)."""
    cc = [net.const(c) for c in R7_C]
    ss = [net.const(c) for c in R7_S]
    s = [_csum(net, x[j], x[7 - j]) for j in (1, 2, 3)]
    d = [_cdiff(net, x[j], x[7 - j]) for j in (1, 2, 3)]
    y0 = _csum(net, _csum(net, s[0], s[1]), _csum(net, x[0], s[2]))
    chain = form in ("fma_m", "fma_s") or (form == "fma_c" and backward)
    y = [None] * 7
    y[0] = y0
    for k in range(3):
        a, b = [], []
        for part in (0, 1):
            x0 = x[0][part]
            coef = [cc[i] for i in _R7_COS[k]]
            sv = [s[j][part] for j in range(3)]
            if form == "unfused":
                a.append(net.add(net.add(net.mul(coef[0], sv[0]), net.mul(coef[1], sv[1])), net.add(x0, net.mul(coef[2], sv[2]))))
            elif chain:
                acc = x0
                for ci in _R7_CHAIN[k]:
                    j = _R7_COS[k].index(ci)
                    acc = net.fma(coef[j], sv[j], acc)
                a.append(acc)
            else:
                left = net.fma(coef[0], sv[0], net.mul(coef[1], sv[1]))
                if k == 2 and part == 1:
                    right = net.add(x0, net.mul(coef[2], sv[2]))
                else:
                    right = net.fma(coef[2], sv[2], x0)
                a.append(net.add(left, right))
            sk = [ss[i] for i in _R7_SIN[k]]
            sign = _R7_SIGN[k]
            dv = [d[j][part] for j in range(3)]
            if form == "unfused":
                p = [net.mul(sk[j], dv[j]) for j in range(3)]
                acc = net.add(p[0], p[1]) if sign[1] > 0 else net.sub(p[0], p[1])
                b.append(net.add(acc, p[2]) if sign[2] > 0 else net.sub(acc, p[2]))
            else:
                acc = net.mul(sk[1], dv[1])
                acc = net.fma(sk[0], dv[0], acc) if sign[1] > 0 else net.fms(sk[0], dv[0], acc)
                b.append(net.fma(sk[2], dv[2], acc) if sign[2] > 0 else net.fnma(sk[2], dv[2], acc))
        lo, hi = _plus_i(net, a, b)
        y[k + 1], y[6 - k] = (hi, lo) if backward else (lo, hi)
    return y


def build9(net, x, backward, form):
    """Radix 9 = 3 x 3, decimation in time: u[n] = DFT3(x_n, x_(n+3), x_(n+6)),
    u[1][1] times w, u[1][2] and u[2][1] times w^2, u[2][2] times w^4
    (w = exp(-+2 pi i/9)), then (y_k, y_(k+3), y_(k+6)) =
    DFT3(u[0][k], u[1][k], u[2][k]).

    t fuses at AVX2 and AVX-512. A twiddle product rounds its sine product
    and fuses its cosine product with the sum (AVX: both rounded). The sine
    terms of the length-3 butterflies fuse, by stage: AVX-512 forward first
    stage only, AVX-512 backward both stages, AVX2 backward first stage only;
    AVX2 forward and AVX round them in both stages. Both AVX-512 levels are
    one network."""
    h, m = net.const(R3_C1), net.const(R3_C2)
    tw = {1: (net.const(R9_C1), net.const(R9_S1)), 2: (net.const(R9_C2), net.const(R9_S2)), 4: (net.const(R9_C4), net.const(R9_S4))}
    fused = form != "unfused"
    if form in ("fma_m", "fma_s"):
        sine = (True, backward)
    elif form == "fma_c":
        sine = (backward, False)
    else:
        sine = (False, False)
    u = [list(butterfly3(net, h, m, x[n], x[n + 3], x[n + 6], backward, fused, sine[0])) for n in range(3)]
    for n, k, q in ((1, 1, 1), (1, 2, 2), (2, 1, 2), (2, 2, 4)):
        c, sm = tw[q]
        re, im = u[n][k]
        if not fused:
            if backward:
                u[n][k] = (net.add(net.mul(re, c), net.mul(im, sm)), net.sub(net.mul(im, c), net.mul(re, sm)))
            else:
                u[n][k] = (net.sub(net.mul(re, c), net.mul(im, sm)), net.add(net.mul(im, c), net.mul(re, sm)))
        elif backward:
            u[n][k] = (net.fma(re, c, net.mul(im, sm)), net.fms(im, c, net.mul(re, sm)))
        else:
            u[n][k] = (net.fms(re, c, net.mul(im, sm)), net.fma(im, c, net.mul(re, sm)))
    y = [None] * 9
    for k in range(3):
        y[k], y[k + 3], y[k + 6] = butterfly3(net, h, m, u[0][k], u[1][k], u[2][k], backward, fused, sine[1])
    return y


NETWORKS = {3: build3, 5: build5, 6: build6, 7: build7, 9: build9, 10: build10}
