"""IEEE rounding of exact values to double or single precision.

Values travel through the evaluator as Python floats (binary64). Single
precision values are binary64 floats that hold a binary32 value exactly. Sums,
differences and products of two binary32 values are formed in binary64 and
rounded once more to binary32: binary64 carries more than 2p + 2 bits of
binary32, so the second rounding gives the correctly rounded result. Fused
operations are formed exactly (fractions) and rounded once.
"""

import math
import struct
from fractions import Fraction

FORMATS = ("d", "s")

_BITS = {"d": (53, -1022, 1024), "s": (24, -126, 128)}


def round_to(x, fmt):
    """Rounds a Python float (binary64) to the format, nearest even."""
    if fmt == "d" or not math.isfinite(x):
        return float(x)
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def round_exact(q, fmt):
    """Rounds an exact nonzero Fraction to the format, nearest even."""
    p, emin, emax = _BITS[fmt]
    if q == 0:
        return 0.0
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    e = max(e, emin)
    scale = Fraction(2) ** (p - 1 - e)
    m = a * scale
    i = m.numerator // m.denominator
    rest = m - i
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and i % 2 == 1):
        i += 1
    value = Fraction(i) / scale
    if value >= Fraction(2) ** emax:
        return sign * math.inf
    return sign * float(value)


def fused(a, b, c, fmt):
    """a * b + c with one rounding."""
    if not (math.isfinite(a) and math.isfinite(b) and math.isfinite(c)):
        return round_to(a * b + c, fmt)
    exact = Fraction(a) * Fraction(b) + Fraction(c)
    if exact == 0:
        # The sign of an exact zero: that of a * b + c under IEEE rules.
        return round_to(a * b + c, fmt)
    return round_exact(exact, fmt)


def bits(x, fmt):
    """The bit pattern of a value of the format, as an unsigned integer."""
    if fmt == "d":
        return struct.unpack("<Q", struct.pack("<d", x))[0]
    return struct.unpack("<I", struct.pack("<f", x))[0]


def shortest_literal(x, fmt):
    """The shortest decimal that reads back to x in the format."""
    if x == 0:
        return "-0.0" if math.copysign(1.0, x) < 0 else "0.0"
    for digits in range(1, 18):
        text = "%.*g" % (digits, x)
        if round_to(float(text), fmt) == x:
            if "." not in text and "e" not in text:
                text += ".0"
            return text
    return repr(x)
