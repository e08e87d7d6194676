"""Framework codelets of lengths 1 and 2 of every kind and the split-complex
codelets of length 4, transcribed as their networks.

Lengths 1 and 2: one plain and one scaled function per kind serve both
directions (the only roots are 1 and -1). Plain length 1 copies bits; scaled
length 1 multiplies each real by the scale. Length 2 forms, per real
component, the sum to element 0 and the difference (element 0 minus element
1) to element 1; the scaled functions multiply the sum and the difference by
the scale after forming them. Split length 4: the first stage of eight sums
and differences, each multiplied by the scale in the scaled members, then
the outputs (forward and backward differ in the signs of the odd outputs).
Every member reads all its inputs before its first store, so any overlap of
input and output gives the separate-array result.
"""

from .. import levels
from ..frames import complex_element, make_net, store_complex
from .member import Member


def _n1(kind, scaled):
    name = "cdl_fw_%s_n1%s" % (kind, "_scaled" if scaled else "")

    def build(form):
        net = make_net(name, kind, 1, scaled)
        arrays = [("in", "out", 2)] if kind == "c2c" else [("in", "out", 1)]
        if kind == "split":
            arrays = [("re_in", "re_out", 1), ("im_in", "im_out", 1)]
        if not scaled:
            copies = [(dst, p, net.load_bits(src, p)) for src, dst, count in arrays for p in range(count)]
            for dst, p, v in copies:
                net.store_bits(dst, p, v)
            return net
        values = [(dst, p, net.load(src, p)) for src, dst, count in arrays for p in range(count)]
        s = net.param("scale")
        for dst, p, v in values:
            net.store(dst, p, net.mul(s, v))
        return net

    return Member(name, kind, 1, ("fwd", "bwd"), scaled, build)


def _n2(kind, scaled):
    name = "cdl_fw_%s_n2%s" % (kind, "_scaled" if scaled else "")

    def build(form):
        net = make_net(name, kind, 2, scaled)
        if kind == "c2c":
            # (array, position of element 0, position of element 1) per component
            pairs = [("in", "out", 0, 2), ("in", "out", 1, 3)]
        elif kind == "split":
            pairs = [("re_in", "re_out", 0, 1), ("im_in", "im_out", 0, 1)]
        else:
            pairs = [("in", "out", 0, 1)]
        loaded = [(dst, p0, p1, net.load(src, p0), net.load(src, p1)) for src, dst, p0, p1 in pairs]
        s = net.param("scale") if scaled else None
        for dst, p0, p1, a, b in loaded:
            d = net.sub(a, b)
            if scaled:
                d = net.mul(d, s)
            net.store(dst, p1, d)
            t = net.add(a, b)
            if scaled:
                t = net.mul(t, s)
            net.store(dst, p0, t)
        return net

    return Member(name, kind, 2, ("fwd", "bwd"), scaled, build)


def _split_n4(direction, scaled):
    name = "cdl_fw_split_n4_%s%s" % (direction, "_scaled" if scaled else "")

    def build(form):
        net = make_net(name, "split", 4, scaled)
        z = [complex_element(net, "split", j) for j in range(4)]
        r = [x[0] for x in z]
        q = [x[1] for x in z]
        a, b = net.add(r[0], r[2]), net.sub(r[0], r[2])
        c, d = net.add(r[1], r[3]), net.sub(r[1], r[3])
        e, f = net.add(q[0], q[2]), net.sub(q[0], q[2])
        g, h = net.add(q[1], q[3]), net.sub(q[1], q[3])
        if scaled:
            s = net.param("scale")
            a, b, c, d, e, f, g, h = (net.mul(v, s) for v in (a, b, c, d, e, f, g, h))
        store_complex(net, "split", 0, (net.add(a, c), net.add(e, g)))
        store_complex(net, "split", 2, (net.sub(a, c), net.sub(e, g)))
        if direction == "fwd":
            store_complex(net, "split", 1, (net.add(b, h), net.sub(f, d)))
            store_complex(net, "split", 3, (net.sub(b, h), net.add(f, d)))
        else:
            store_complex(net, "split", 1, (net.sub(b, h), net.add(f, d)))
            store_complex(net, "split", 3, (net.add(b, h), net.sub(f, d)))
        return net

    return Member(name, "split", 4, (direction,), scaled, build)


def families():
    """Family name -> (levels, members). One generated source per family."""
    every = levels.codes()
    up_to_avx2 = levels.codes_where(lambda level: level.family != "avx512")
    out = {}
    for kind in ("c2c", "split", "real"):
        out["cdl_fw_%s_n1" % kind] = (every, [_n1(kind, False), _n1(kind, True)])
        out["cdl_fw_%s_n2" % kind] = (every, [_n2(kind, False), _n2(kind, True)])
    out["cdl_fw_split_n4"] = (
        up_to_avx2,
        [_split_n4(d, s) for d in ("fwd", "bwd") for s in (False, True)],
    )
    return out
