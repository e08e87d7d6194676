"""Frames of framework codelets: the arrays and parameters of a member, by
kind (interleaved complex, split complex, real) and scaling, and the element
access of each kind. One vector per call, unit stride."""

from .netlist import Net

KINDS = ("c2c", "split", "real", "real_packed_fwd", "real_packed_bwd")

# Real members whose half-spectrum side is mapped to the packed format of the
# call: the network addresses it in PERM order (Re A_0, Re A_(n/2), Re A_k,
# Im A_k), and the C++ takes position 0 as it is, position 1 as `nyq` (the
# position of Re A_(n/2)) and position p >= 2 as p - `shift` (1 for PACK).
PACKED_SIDE = {"real_packed_fwd": "out", "real_packed_bwd": "in"}


def make_net(name, kind, n, scaled):
    params = ("scale",) if scaled else ()
    if kind == "c2c":
        return Net(name, {"in": 2 * n}, {"out": 2 * n}, params)
    if kind == "split":
        return Net(name, {"re_in": n, "im_in": n}, {"re_out": n, "im_out": n}, params)
    if kind == "real" or kind in PACKED_SIDE:
        return Net(name, {"in": n}, {"out": n}, params)
    raise ValueError("unknown kind %r" % kind)


def complex_element(net, kind, j):
    """Loads complex input element j as (re, im)."""
    if kind == "c2c":
        return (net.load("in", 2 * j), net.load("in", 2 * j + 1))
    return (net.load("re_in", j), net.load("im_in", j))


def store_complex(net, kind, k, z):
    if kind == "c2c":
        net.store("out", 2 * k, z[0])
        net.store("out", 2 * k + 1, z[1])
    else:
        net.store("re_out", k, z[0])
        net.store("im_out", k, z[1])


def signature(kind, scaled, t):
    """The C++ parameter list of a member with element type t."""
    if kind == "split":
        s = "const %s* re_in, const %s* im_in, %s* re_out, %s* im_out" % (t, t, t, t)
    else:
        s = "const %s* in, %s* out" % (t, t)
    if kind in PACKED_SIDE:
        s += ", int64_t shift, int64_t nyq"
    return s + (", %s scale" % t if scaled else "")


def arguments(kind, scaled):
    s = "re_in, im_in, re_out, im_out" if kind == "split" else "in, out"
    if kind in PACKED_SIDE:
        s += ", shift, nyq"
    return s + (", scale" if scaled else "")


def packed_address(kind, array, pos):
    """The C++ address of element `pos` of `array` in a member of the kind."""
    if PACKED_SIDE.get(kind) != array or pos == 0:
        return "%s + %d" % (array, pos)
    if pos == 1:
        return "%s + nyq" % array
    return "%s + (%d - shift)" % (array, pos)
