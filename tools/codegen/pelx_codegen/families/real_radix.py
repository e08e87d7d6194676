"""The real batch radix codelets: one member per radix (1 to 16 and 32) and
direction whose network is written, at the AVX-class levels (AVX, AVX2 and
both AVX-512 levels), each level in the form real_radix_nets gives it.

The builders come from the modules real_radix_nets_small (1, 2, 4), _pow2
(8, 16, 32), _odd_a (3, 5, 6, 7, 9, 10) and _odd_b (11 to 15); the C++
frame (src/codelets/real_radix/) instantiates every radix, so a radix
without a network does not compile. The members' networks are emitted over the
level's vectors (emit_cpp.emit_lane_family) into one header that the frame
includes: per member a template on arrays of input and output points.
"""

from .. import levels
from . import real_radix_nets_odd_a, real_radix_nets_odd_b, real_radix_nets_pow2, real_radix_nets_small
from .member import Member
from .real_radix_nets import form_of_level, radix_net, serves

FAMILY = "m1d_real_radix_nets"
RADICES = tuple(range(1, 17)) + (32,)
MODULES = (real_radix_nets_small, real_radix_nets_pow2, real_radix_nets_odd_a, real_radix_nets_odd_b)


def builders():
    """radix -> builder, over every module (a radix held twice is refused)."""
    out = {}
    for module in MODULES:
        for radix, build in module.NETWORKS.items():
            if radix not in RADICES:
                raise ValueError("%s: radix %r has no slot" % (module.__name__, radix))
            if radix in out:
                raise ValueError("%s: radix %d built twice" % (module.__name__, radix))
            out[radix] = build
    return out


def family_levels():
    """The AVX-class levels (AVX, AVX2 and both AVX-512 levels)."""
    return levels.codes_where(serves)


def members():
    forms = {level: form_of_level(level) for level in family_levels()}
    out = []
    for radix, build in sorted(builders().items()):
        for d in ("fwd", "bwd"):
            out.append(
                Member(
                    "m1d_real_radix%d_%s" % (radix, d),
                    "split",
                    radix,
                    (d,),
                    False,
                    lambda form, radix=radix, d=d, build=build: radix_net(radix, d, form, build),
                    lanes=True,
                    forms=forms,
                )
            )
    return out


def families():
    """Family name -> (levels, members)."""
    return {FAMILY: (family_levels(), members())}
