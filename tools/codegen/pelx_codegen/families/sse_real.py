"""Straight-line real codelets of the SSE levels (lengths 2 to 64) and the
complex single codelet of length 4, transcribed as their networks.

The real transforms are written as their recursive definitions:

  R_L  forward real transform of L reals (real split radix, decimation in
       frequency): s_j = a_j + a_(j+L/2), d_j = a_j - a_(j+L/2); the even
       bins are R_(L/2)(s); z_j = (d_j, -d_(j+L/4)) times e^(-2 pi i j/L);
       Z = C_(L/4)(z); A_(4q+1) = Z_q, or A_(L-4q-1) = conj(Z_q) past L/2.
  I_L  backward real transform, the transposed scheme: S = I_(L/2) of the
       even bins; Z_q = A_(4q+1) or conj(A_(L-4q-1)); y = IC_(L/4)(Z);
       t_j = y_j times e^(+2 pi i j/L); D_j = 2 Re t_j, D_(j+L/4) = -2 Im t_j;
       a_j = S_j + D_j, a_(j+L/2) = S_j - D_j.
  C_M, IC_M  complex DFT of M = 1, 2, 4, 8 values, radix 2 decimation in
       frequency (u_j = z_j + z_(j+M/2), v_j = (z_j - z_(j+M/2)) times
       e^(-+2 pi i j/M), then C_(M/2) of u to the even outputs and of v to
       the odd ones).

Length 64 departs from the recursion at the top: the forward member is a
radix-4 decimation in time over four R_16 of the interleaved subsequences;
the backward member computes I_64 with its IC_16 replaced by one split-radix
step (IC_8 of the sums, two IC_4 of the rotated differences).

Products by e^(-+i theta): theta = 0 takes none, pi/4 and 3pi/4 take two
additions and two products by cos(pi/4), pi/2 is a swap, and any other angle
takes four products by table entries and two additions. The table holds
cos(pi/4) and cos and sin of 2 pi m/64 for m = 1 ... 7 as literals; an angle
past pi/4 uses the entries of its reduced angle with cosine and sine swapped,
and its sign goes into the addition or subtraction that takes the product.
Signs are carried with the values (a negation is exact and moves freely), so
a network holds no sign flip except where a stored value is negative.

The networks store the half spectrum in PERM order (Re A_0, Re A_(n/2), then
Re A_k, Im A_k): the C++ frame maps that side to the format of the call
through two numbers, the shift of the pairs (1 for PACK) and the position of
Re A_(n/2) (see frames.packed_address).
"""

from .. import levels
from ..constants import Constant, Formula
from ..frames import complex_element, make_net, store_complex
from .member import Member

# cos(pi/4), then cos and sin of 2 pi m/64, m = 1 ... 7, as the literals the
# codelets define. sin(pi/16) and sin(3 pi/32) are stored one unit in the
# last place below the nearest doubles.
C4 = Constant("c4", "0.7071067811865476", Formula("cos", 1, 8))
_TABLE = {
    1: ("0.9951847266721969", "0.0980171403295606", 0, 0),
    2: ("0.9807852804032304", "0.19509032201612825", 0, -1),
    3: ("0.9569403357322088", "0.29028467725446233", 0, -1),
    4: ("0.9238795325112867", "0.3826834323650898", 0, 0),
    5: ("0.881921264348355", "0.47139673682599764", 0, 0),
    6: ("0.8314696123025452", "0.5555702330196022", 0, 0),
    7: ("0.773010453362737", "0.6343932841636455", 0, 0),
}
COS = {m: Constant("cos_%d_64" % m, c, Formula("cos", m, 64), ulp=uc) for m, (c, s, uc, us) in _TABLE.items()}
SIN = {m: Constant("sin_%d_64" % m, s, Formula("sin", m, 64), ulp=us) for m, (c, s, uc, us) in _TABLE.items()}
MULTIPLIERS = [C4] + [k for m in sorted(_TABLE) for k in (COS[m], SIN[m])]

UNITS = 64  # angles in units of 2 pi / 64


class Val:
    """A value of the network with a sign carried beside it: the real value
    is -node when neg. Exact negations thus never become operations."""

    __slots__ = ("node", "neg")

    def __init__(self, node, neg=False):
        self.node, self.neg = node, neg

    def __neg__(self):
        return Val(self.node, not self.neg)


class Ops:
    """Signed arithmetic on one network; counts the operations by kind."""

    def __init__(self, net):
        self.net = net
        self.consts = {}
        self.count = {"add": 0, "mul": 0, "dbl": 0}

    def load(self, array, pos):
        return Val(self.net.load(array, pos))

    def const(self, k):
        if k.name not in self.consts:
            self.consts[k.name] = self.net.const(k)
        return Val(self.consts[k.name])

    def add(self, a, b):
        self.count["add"] += 1
        return self._sum(a, b, False)

    def sub(self, a, b):
        self.count["add"] += 1
        return self._sum(a, b, True)

    def _sum(self, a, b, minus):
        bneg = b.neg != minus  # the sign b enters with
        if not a.neg and not bneg:
            return Val(self.net.add(a.node, b.node))
        if not a.neg and bneg:
            return Val(self.net.sub(a.node, b.node))
        if a.neg and not bneg:
            return Val(self.net.sub(b.node, a.node))
        return Val(self.net.add(a.node, b.node), True)

    def mul(self, a, b):
        self.count["mul"] += 1
        return Val(self.net.mul(a.node, b.node), a.neg != b.neg)

    def double(self, a):
        """2a, exactly: a value added to itself."""
        self.count["dbl"] += 1
        return Val(self.net.add(a.node, a.node), a.neg)

    def store(self, array, pos, v):
        node = self.net.neg(v.node) if v.neg else v.node
        self.net.store(array, pos, node)


def _trig(units):
    """cos and sin of 2 pi units/64 as (constant, negative) pairs from the
    table, for an angle that is no multiple of pi/4."""
    a = units % UNITS
    m = a % 32
    if m > 16:
        m = 32 - m  # |cos| and |sin| of the angle are those of m units
    if m < 8:
        cos_k, sin_k = COS[m], SIN[m]
    else:
        cos_k, sin_k = SIN[16 - m], COS[16 - m]
    quadrant = a // 16
    cos_neg = quadrant in (1, 2)
    sin_neg = quadrant in (2, 3)
    return (cos_k, cos_neg), (sin_k, sin_neg)


def rotate(ops, z, units, backward):
    """z = (x, y) times e^(-i theta) (forward) or e^(+i theta) (backward),
    theta = 2 pi units/64, by the product form of the angle."""
    x, y = z
    a = units % UNITS
    if a == 0:
        return z
    if a in (8, 24):
        c = ops.const(C4)
        if not backward:
            if a == 8:  # ((x + y) c4, (y - x) c4)
                return (ops.mul(ops.add(x, y), c), ops.mul(ops.sub(y, x), c))
            return (ops.mul(ops.sub(y, x), c), -ops.mul(ops.add(x, y), c))
        if a == 8:  # ((x - y) c4, (x + y) c4)
            return (ops.mul(ops.sub(x, y), c), ops.mul(ops.add(x, y), c))
        return (-ops.mul(ops.add(x, y), c), ops.mul(ops.sub(x, y), c))
    if a == 16:
        return (-y, x) if backward else (y, -x)
    if a % 8 == 0:
        raise ValueError("no product form for %d/64 of a turn" % a)
    (ck, cneg), (sk, sneg) = _trig(a)
    c, s = ops.const(ck), ops.const(sk)
    c = -c if cneg else c
    s = -s if sneg else s
    xc, ys, yc, xs = ops.mul(x, c), ops.mul(y, s), ops.mul(y, c), ops.mul(x, s)
    if not backward:  # (x cos + y sin, y cos - x sin)
        return (ops.add(xc, ys), ops.sub(yc, xs))
    return (ops.sub(xc, ys), ops.add(xs, yc))  # (x cos - y sin, x sin + y cos)


def cadd(ops, a, b):
    return (ops.add(a[0], b[0]), ops.add(a[1], b[1]))


def csub(ops, a, b):
    return (ops.sub(a[0], b[0]), ops.sub(a[1], b[1]))


def conj(z):
    return (z[0], -z[1])


def cdft(ops, z, backward):
    """C_M (forward) or IC_M (backward) of the list z, M = len(z)."""
    m = len(z)
    if m == 1:
        return [z[0]]
    h = m // 2
    u = [cadd(ops, z[j], z[j + h]) for j in range(h)]
    v = [rotate(ops, csub(ops, z[j], z[j + h]), j * UNITS // m, backward) for j in range(h)]
    out = [None] * m
    out[0::2] = cdft(ops, u, backward)
    out[1::2] = cdft(ops, v, backward)
    return out


def rfwd(ops, a):
    """R_L of the reals a: the bins A_0 ... A_(L/2) as (re, im) pairs, None
    for the imaginary parts of A_0 and A_(L/2)."""
    n = len(a)
    if n == 2:
        return [(ops.add(a[0], a[1]), None), (ops.sub(a[0], a[1]), None)]
    h, q = n // 2, n // 4
    s = [ops.add(a[j], a[j + h]) for j in range(h)]
    d = [ops.sub(a[j], a[j + h]) for j in range(h)]
    out = [None] * (h + 1)
    out[0::2] = rfwd(ops, s)
    z = [rotate(ops, (d[j], -d[j + q]), j * UNITS // n, False) for j in range(q)]
    for k, zk in enumerate(cdft(ops, z, False)):
        if 4 * k + 1 < h:
            out[4 * k + 1] = zk
        else:
            out[n - 4 * k - 1] = conj(zk)
    return out


def rbwd_odd(ops, bins):
    """Z of I_L: Z_q = A_(4q+1), or conj(A_(L-4q-1)) past L/2."""
    n = 2 * (len(bins) - 1)
    return [bins[4 * k + 1] if 4 * k + 1 < n // 2 else conj(bins[n - 4 * k - 1]) for k in range(n // 4)]


def rbwd_finish(ops, s, y):
    """The last steps of I_L from S = I_(L/2) of the even bins and y."""
    n = 2 * len(s)
    q = n // 4
    dd = [None] * (n // 2)
    for j in range(q):
        t = rotate(ops, y[j], j * UNITS // n, True)
        dd[j] = ops.double(t[0])
        dd[j + q] = -ops.double(t[1])
    out = [None] * n
    for j in range(n // 2):
        out[j] = ops.add(s[j], dd[j])
        out[j + n // 2] = ops.sub(s[j], dd[j])
    return out


def rbwd(ops, bins):
    """I_L of the bins A_0 ... A_(L/2) ((re, im) pairs; the imaginary parts of
    A_0 and A_(L/2) are not used)."""
    n = 2 * (len(bins) - 1)
    if n == 2:
        return [ops.add(bins[0][0], bins[1][0]), ops.sub(bins[0][0], bins[1][0])]
    s = rbwd(ops, bins[0::2])
    y = cdft(ops, rbwd_odd(ops, bins), True)
    return rbwd_finish(ops, s, y)


def rfwd64(ops, a):
    """The forward member of length 64: radix-4 decimation in time over four
    R_16 of the subsequences a_b, a_(b+4), ..."""
    e = [rfwd(ops, a[b::4]) for b in range(4)]
    out = [None] * 33
    # k = 0: all real.
    r = [e[b][0][0] for b in range(4)]
    p, q = ops.add(r[0], r[2]), ops.sub(r[0], r[2])
    rr, ss = ops.add(r[1], r[3]), ops.sub(r[1], r[3])
    out[0] = (ops.add(p, rr), None)
    out[32] = (ops.sub(p, rr), None)
    out[16] = (q, -ss)
    for k in range(1, 8):
        t = [rotate(ops, e[b][k], b * k, False) for b in range(4)]
        p, q = cadd(ops, t[0], t[2]), csub(ops, t[0], t[2])
        rr, ss = cadd(ops, t[1], t[3]), csub(ops, t[1], t[3])
        out[k] = cadd(ops, p, rr)
        out[k + 16] = (ops.add(q[0], ss[1]), ops.sub(q[1], ss[0]))  # Q - i S
        out[32 - k] = conj(csub(ops, p, rr))
        out[16 - k] = (ops.sub(q[0], ss[1]), -ops.add(q[1], ss[0]))  # conj(Q + i S)
    r = [e[b][8][0] for b in range(4)]
    c = ops.const(C4)
    u = ops.mul(ops.sub(r[1], r[3]), c)
    v = ops.mul(ops.add(r[1], r[3]), c)
    out[8] = (ops.add(r[0], u), -ops.add(r[2], v))
    out[24] = (ops.sub(r[0], u), ops.sub(r[2], v))
    return out


def rbwd64(ops, bins):
    """I_64 with its IC_16 done as one split-radix step."""
    s = rbwd(ops, bins[0::2])
    z = rbwd_odd(ops, bins)
    y = [None] * 16
    u = [cadd(ops, z[k], z[k + 8]) for k in range(8)]
    y[0::2] = cdft(ops, u, True)
    p, r = [], []
    for k in range(4):
        al = csub(ops, z[k], z[k + 8])
        be = csub(ops, z[k + 4], z[k + 12])
        pk = (ops.sub(al[0], be[1]), ops.add(al[1], be[0]))  # alpha + i beta
        rk = (ops.add(al[0], be[1]), ops.sub(al[1], be[0]))  # alpha - i beta
        p.append(rotate(ops, pk, 4 * k, True))
        r.append(rotate(ops, rk, 12 * k, True))
    y[1::4] = cdft(ops, p, True)
    y[3::4] = cdft(ops, r, True)
    return rbwd_finish(ops, s, y)


def _perm_positions(n):
    """(bin, part) for each position of the PERM order of a half spectrum."""
    pos = [(0, 0), (n // 2, 0)]
    for k in range(1, n // 2):
        pos += [(k, 0), (k, 1)]
    return pos


def real_net(n, direction, counts=None):
    """The network of the real member of length n and direction; counts, a
    dict, receives its operation counts."""
    name = "md_sse_real_net_n%d_%s" % (n, direction)
    kind = "real_packed_fwd" if direction == "fwd" else "real_packed_bwd"
    net = make_net(name, kind, n, False)
    ops = Ops(net)
    if direction == "fwd":
        a = [ops.load("in", j) for j in range(n)]
        bins = rfwd64(ops, a) if n == 64 else rfwd(ops, a)
        for p, (k, part) in enumerate(_perm_positions(n)):
            ops.store("out", p, bins[k][part])
    else:
        bins = [[None, None] for _ in range(n // 2 + 1)]
        for p, (k, part) in enumerate(_perm_positions(n)):
            bins[k][part] = ops.load("in", p)
        bins = [tuple(b) for b in bins]
        x = rbwd64(ops, bins) if n == 64 else rbwd(ops, bins)
        for j in range(n):
            ops.store("out", j, x[j])
    if counts is not None:
        counts.update(ops.count)
    return net


def cplx_n4_net(direction):
    """The complex length-4 transform: u_0 = z_0 + z_2, u_1 = z_1 + z_3,
    v_0 = z_0 - z_2, v_1 = z_1 - z_3; Z_0 = u_0 + u_1, Z_2 = u_0 - u_1;
    forward Z_1 = v_0 - i v_1, Z_3 = v_0 + i v_1 (backward the other way)."""
    net = make_net("md_sse_cplx_net_n4_%s" % direction, "c2c", 4, False)
    ops = Ops(net)
    z = [tuple(Val(x) for x in complex_element(net, "c2c", j)) for j in range(4)]
    u0, u1 = cadd(ops, z[0], z[2]), cadd(ops, z[1], z[3])
    v0, v1 = csub(ops, z[0], z[2]), csub(ops, z[1], z[3])
    minus_i = (ops.add(v0[0], v1[1]), ops.sub(v0[1], v1[0]))  # v0 - i v1
    plus_i = (ops.sub(v0[0], v1[1]), ops.add(v0[1], v1[0]))  # v0 + i v1
    outs = [cadd(ops, u0, u1), None, csub(ops, u0, u1), None]
    outs[1], outs[3] = (minus_i, plus_i) if direction == "fwd" else (plus_i, minus_i)
    for k, zk in enumerate(outs):
        store_complex(net, "c2c", k, tuple(ops.net.neg(v.node) if v.neg else v.node for v in zk))
    return net


LENGTHS = (2, 4, 8, 16, 32, 64)
HEADERS = ("src/codelets/sse_real/sse_codelets.h", "src/codelets/sse_real/sse_frame.h")


def _real_entries(n, d):
    """The codelet entry points of a real network: its frame per precision."""
    frame = "sse_real_forward" if d == "fwd" else "sse_real_backward"
    lines = []
    for p, t in (("d", "double"), ("s", "float")):
        lines.append(
            "int32_t md_sse_real_codelet_n%d_%s_%s(void* in, void* out, Descriptor* node, void*) {" % (n, d, p)
        )
        lines.append("  return %s<%s, %d>(in, out, node, md_sse_real_net_n%d_%s_net<%s>);" % (frame, t, n, n, d, t))
        lines.append("}")
    return lines


def families():
    """Family name -> (levels, members)."""
    members = []
    for n in LENGTHS:
        for d in ("fwd", "bwd"):
            kind = "real_packed_fwd" if d == "fwd" else "real_packed_bwd"
            members.append(
                Member(
                    "md_sse_real_net_n%d_%s" % (n, d),
                    kind,
                    n,
                    (d,),
                    False,
                    lambda form, n=n, d=d: real_net(n, d),
                    headers=HEADERS,
                    entries=lambda n=n, d=d: _real_entries(n, d),
                )
            )
    for d in ("fwd", "bwd"):
        members.append(
            Member("md_sse_cplx_net_n4_%s" % d, "c2c", 4, (d,), False, lambda form, d=d: cplx_n4_net(d), headers=HEADERS)
        )
    return {"md_sse_codelets": (levels.codes_where(lambda level: level.family == "sse"), members)}
