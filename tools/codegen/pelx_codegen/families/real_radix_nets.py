"""Networks of the radix codelets of the real batch method: one r-point
complex DFT per lane, on split points (the real parts of a point in one
vector, its imaginary parts in another).

A radix's network is written by its builder, build(net, x, backward, form):
`x` holds the r input points as (re, im) pairs of loaded values (every input
is loaded before the builder runs), `backward` selects the conjugate roots,
and `form` is the evaluation form of the level: "unfused" (AVX: rounded
products only), "fma_c" (AVX2), "fma_m" (many-core AVX-512) or "fma_s"
(server AVX-512): the levels fuse and group differently. The builder
returns the r output points as (re, im) pairs in natural order; radix_net
stores them in that order. The modules real_radix_nets_* hold the builders,
NETWORKS = {radix: build}.
"""

from .. import levels
from ..dft_check import self_check
from ..netlist import Net, NetError, check

FORMS = ("unfused", "fma_c", "fma_m", "fma_s")


def serves(level):
    """The levels of the real batch method: those with 256-bit vectors or
    wider."""
    return level.vector_bytes >= 32


def form_of_level(code):
    """The form of a level: unfused without FMA, fma_c at the 256-bit levels
    with FMA, fma_m at the many-core AVX-512 level, fma_s at the other."""
    level = levels.level(code)
    if not level.fma:
        return "unfused"
    if level.family != "avx512":
        return "fma_c"
    return "fma_m" if level.many_core else "fma_s"


def levels_of_form(form):
    """The levels of the method that evaluate the form."""
    return levels.codes_where(lambda level: serves(level) and form_of_level(level.code) == form)


class ConstantNodes:
    """The constant nodes of one network, each made once, at its first use."""

    def __init__(self, net):
        self.net, self.nodes = net, {}

    def __call__(self, constant):
        node = self.nodes.get(constant.name)
        if node is None:
            node = self.nodes[constant.name] = self.net.const(constant)
        return node


def radix_net(radix, direction, form, build):
    """The checked-shape network of one radix and direction in one form."""
    name = "m1d_real_radix%d_%s" % (radix, direction)
    net = Net(name, {"re_in": radix, "im_in": radix}, {"re_out": radix, "im_out": radix})
    x = [(net.load("re_in", j), net.load("im_in", j)) for j in range(radix)]
    y = build(net, x, direction == "bwd", form)
    if len(y) != radix:
        raise NetError("%s: %d outputs, want %d" % (name, len(y), radix))
    for k, (re, im) in enumerate(y):
        net.store("re_out", k, re)
        net.store("im_out", k, im)
    return net


def verify(radix, build):
    """Checks the builder's networks at every level of their form and runs
    them against a DFT in both precisions (NetError on failure)."""
    for direction in ("fwd", "bwd"):
        for form in FORMS:
            net = radix_net(radix, direction, form, build)
            for level in levels_of_form(form):
                check(net, level)
            for fmt in ("d", "s"):
                self_check(net, "split", radix, (direction,), fmt)
