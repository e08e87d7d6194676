"""Self-check of a network: run in Python on seeded random inputs and
compared with a directly summed DFT of its kind and direction."""

import cmath
import math
import random

from .netlist import NetError, evaluate
from .rounding import round_to

TOLERANCE = {"d": 1e-13, "s": 2e-6}


def _dft(x, sign):
    n = len(x)
    return [sum(x[j] * cmath.exp(sign * 2j * math.pi * j * k / n) for j in range(n)) for k in range(n)]


def reference(kind, n, direction, arrays, scale):
    """The expected outputs (floats) of a member of the kind, length and
    direction ("fwd" or "bwd") for the input arrays."""
    sign = -1 if direction == "fwd" else 1
    if kind == "c2c":
        x = [complex(arrays["in"][2 * j], arrays["in"][2 * j + 1]) for j in range(n)]
        y = _dft(x, sign)
        return {"out": [v for z in y for v in (scale * z.real, scale * z.imag)]}
    if kind == "split":
        x = [complex(arrays["re_in"][j], arrays["im_in"][j]) for j in range(n)]
        y = _dft(x, sign)
        return {"re_out": [scale * z.real for z in y], "im_out": [scale * z.imag for z in y]}
    if kind in ("real", "real_packed_fwd", "real_packed_bwd"):
        a = arrays["in"]
        if direction == "fwd":
            y = _dft([complex(v, 0) for v in a], -1)
            return {"out": [scale * v for v in pack(y, n)]}
        spectrum = unpack(a, n)
        y = _dft(spectrum, 1)
        return {"out": [scale * z.real for z in y]}
    raise NetError("unknown kind %r" % kind)


def pack(y, n):
    """Perm-packed order: R0, R(n/2) for even n, then R_k, I_k."""
    out = [y[0].real]
    if n % 2 == 0 and n > 1:
        out.append(y[n // 2].real)
    for k in range(1, (n + 1) // 2):
        out += [y[k].real, y[k].imag]
    return out


def unpack(a, n):
    """The full conjugate-symmetric spectrum of a perm-packed vector."""
    spectrum = [0j] * n
    spectrum[0] = complex(a[0], 0)
    base = 1
    if n % 2 == 0 and n > 1:
        spectrum[n // 2] = complex(a[1], 0)
        base = 2
    for k in range(1, (n + 1) // 2):
        z = complex(a[base + 2 * (k - 1)], a[base + 2 * (k - 1) + 1])
        spectrum[k] = z
        spectrum[n - k] = z.conjugate()
    return spectrum


def self_check(net, kind, n, directions, fmt, trials=8, seed=1):
    """Raises NetError unless the network computes the DFT of every listed
    direction (a length-1 or length-2 member serves both) within rounding."""
    rng = random.Random(seed)
    for _ in range(trials):
        arrays = {a: [round_to(rng.uniform(-1, 1), fmt) for _ in range(m)] for a, m in net.inputs.items()}
        scale = round_to(rng.uniform(0.25, 2), fmt) if "scale" in net.params else 1.0
        got = evaluate(net, arrays, fmt, {"scale": scale})
        for direction in directions:
            want = reference(kind, n, direction, arrays, scale)
            num = sum((g - w) ** 2 for a in want for g, w in zip(got[a], want[a]))
            den = sum(w**2 for a in want for w in want[a]) or 1.0
            if math.sqrt(num / den) > TOLERANCE[fmt]:
                raise NetError(
                    "%s (%s): differs from the %s DFT of length %d by %.3g"
                    % (net.name, fmt, direction, n, math.sqrt(num / den))
                )
