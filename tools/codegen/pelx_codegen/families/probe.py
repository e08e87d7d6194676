"""Probe members of the generator's own tests (compiled into the test
objects only, never into the library): the three product forms of the
twiddle multiplication and products by 1 and 0, so that the C++ emission of
fused operations and constants is held bit for bit to the networks at every
level. They compute no DFT and skip the DFT self-check."""

from .. import levels
from ..constants import Constant, Formula
from ..frames import complex_element, make_net, store_complex
from .member import Member

C16 = Constant("cos_pi_8", "0.9238795325112867", Formula("cos", 1, 16))
S16 = Constant("sin_pi_8", "0.3826834323650898", Formula("sin", 1, 16))
ONE = Constant("one", "1.0", Formula("exact", 1, 1))
ZERO = Constant("zero", "0.0", Formula("exact", 0, 1))


def _twiddle(backward):
    name = "cdl_probe_twiddle_%s" % ("bwd" if backward else "fwd")

    def build(form):
        net = make_net(name, "c2c", 1, False)
        z = complex_element(net, "c2c", 0)
        store_complex(net, "c2c", 0, net.cmul_conj(z, net.const(C16), net.const(S16), form, backward))
        return net

    return Member(name, "c2c", 1, (), False, build, dft=False)


def _products():
    name = "cdl_probe_products"

    def build(form):
        net = make_net(name, "c2c", 1, False)
        re, im = complex_element(net, "c2c", 0)
        store_complex(net, "c2c", 0, (net.mul(re, net.const(ONE)), net.mul(im, net.const(ZERO))))
        return net

    return Member(name, "c2c", 1, (), False, build, dft=False)


def families():
    return {"cdl_probe_forms": (levels.codes(), [_twiddle(False), _twiddle(True), _products()])}
