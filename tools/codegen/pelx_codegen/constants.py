"""Kernel constants: the literal a kernel states, with the formula and the
rule that tie it to an exact value, checked by recomputing the exact value in
`decimal` arithmetic.

A constant is written as its literal (the stored value), never computed for
the kernel. The check recomputes what the rule says the literal must be and
refuses the constant when the two differ:

- "nearest": the value of its format nearest to the exact formula, moved by
  `ulp` units in the last place (ulp = -1: one unit below the nearest value);
- "double_angle": the cosine or sine, rounded to nearest, of the angle formed
  in double arithmetic as fl(fl(2 * pi_d * k) / n), pi_d the double nearest pi;
- "from_double" (single precision only): the float nearest to the double
  literal of the same constant.
"""

import decimal
import math
from fractions import Fraction

from .rounding import round_exact, round_to

PRECISION = 60  # decimal digits of the recomputation


class ConstantError(ValueError):
    pass


def _ctx():
    ctx = decimal.Context(prec=PRECISION + 10)
    return ctx


def _atan_inv(x, ctx):
    """atan(1/x) for an integer x > 1."""
    x = decimal.Decimal(x)
    x2 = ctx.multiply(x, x)
    term = ctx.divide(1, x)
    total = term
    k = 1
    eps = decimal.Decimal(10) ** (-(PRECISION + 8))
    while True:
        term = ctx.divide(term, x2)
        add = ctx.divide(term, 2 * k + 1)
        if add < eps:
            break
        total = ctx.add(total, add) if k % 2 == 0 else ctx.subtract(total, add)
        k += 1
    return total


def pi_decimal():
    ctx = _ctx()
    return ctx.subtract(ctx.multiply(16, _atan_inv(5, ctx)), ctx.multiply(4, _atan_inv(239, ctx)))


def _sin_cos(theta):
    """sin and cos of a Decimal angle, by their Taylor series after reduction
    to [-pi, pi]."""
    ctx = _ctx()
    pi = pi_decimal()
    two_pi = ctx.multiply(2, pi)
    turns = (theta / two_pi).to_integral_value(rounding=decimal.ROUND_HALF_EVEN)
    x = ctx.subtract(theta, ctx.multiply(turns, two_pi))
    eps = decimal.Decimal(10) ** (-(PRECISION + 8))
    s = x
    c = decimal.Decimal(1)
    term_s = x
    term_c = decimal.Decimal(1)
    k = 1
    x2 = ctx.multiply(x, x)
    while True:
        term_s = ctx.divide(ctx.multiply(-term_s, x2), (2 * k) * (2 * k + 1))
        term_c = ctx.divide(ctx.multiply(-term_c, x2), (2 * k - 1) * (2 * k))
        s = ctx.add(s, term_s)
        c = ctx.add(c, term_c)
        if abs(term_s) < eps and abs(term_c) < eps:
            break
        k += 1
    return s, c


def _to_fraction(d):
    return Fraction(d)


class Formula:
    """scale * f(2 * pi * k / n) for f in (cos, sin), or an exact rational
    (f = "exact", value k / n)."""

    def __init__(self, func, k, n, scale=1):
        if func not in ("cos", "sin", "exact"):
            raise ConstantError("unknown function %r" % func)
        self.func, self.k, self.n, self.scale = func, k, n, Fraction(scale)

    def exact(self):
        """The exact value as a Fraction close enough to decide rounding."""
        if self.func == "exact":
            return self.scale * Fraction(self.k, self.n)
        ctx = _ctx()
        theta = ctx.divide(ctx.multiply(ctx.multiply(2, pi_decimal()), self.k), self.n)
        s, c = _sin_cos(theta)
        return self.scale * _to_fraction(s if self.func == "sin" else c)

    def from_double_angle(self):
        """The function of the double angle fl(fl(2 * pi_d * k) / n)."""
        if self.func == "exact":
            raise ConstantError("a rational constant has no angle")
        theta = (2.0 * math.pi * self.k) / self.n
        s, c = _sin_cos(decimal.Decimal(theta))
        return self.scale * _to_fraction(s if self.func == "sin" else c)

    def __repr__(self):
        if self.func == "exact":
            return "%s" % (self.scale * Fraction(self.k, self.n))
        pre = "" if self.scale == 1 else "%s*" % self.scale
        return "%s%s(2*pi*%d/%d)" % (pre, self.func, self.k, self.n)


def _ulp_step(x, fmt, steps):
    """x moved by `steps` units in the last place of the format (toward +inf
    for positive steps)."""
    import struct

    for _ in range(abs(steps)):
        up = steps > 0
        if fmt == "d":
            x = math.nextafter(x, math.inf if up else -math.inf)
        else:
            b = struct.unpack("<I", struct.pack("<f", x))[0]
            positive = b < 0x80000000
            if x == 0:
                b = 0x00000001 if up else 0x80000001
            elif positive == up:
                b += 1
            else:
                b -= 1
            x = struct.unpack("<f", struct.pack("<I", b))[0]
    return x


class Constant:
    """One stored constant: its name, its literal in each precision, its
    formula and the rule that relates them."""

    def __init__(self, name, literal_d, formula, rule="nearest", ulp=0, literal_s=None, rule_s="nearest"):
        self.name = name
        self.literal_d = literal_d
        self.literal_s = literal_s
        self.formula = formula
        self.rule = rule
        self.ulp = ulp
        self.rule_s = rule_s

    def value(self, fmt):
        if fmt == "d":
            return float(self.literal_d)
        if self.literal_s is not None:
            return round_to(float(self.literal_s), "s")
        return round_to(float(self.literal_d), "s")

    def expected(self, fmt):
        """What the rule says the stored value of the format must be."""
        rule = self.rule if fmt == "d" else self.rule_s
        if rule == "nearest":
            exact = self.formula.exact()
            v = round_exact(exact, fmt) if exact != 0 else 0.0
            return _ulp_step(v, fmt, self.ulp if fmt == "d" else 0)
        if rule == "double_angle":
            return round_exact(self.formula.from_double_angle(), fmt)
        if rule == "from_double":
            if fmt != "s":
                raise ConstantError("%s: from_double applies to single precision" % self.name)
            return round_to(float(self.literal_d), "s")
        raise ConstantError("%s: unknown rule %r" % (self.name, rule))

    def check(self):
        """Raises ConstantError unless both literals are what their rules
        say."""
        for fmt in ("d", "s"):
            literal = self.literal_d if fmt == "d" else self.literal_s
            if literal is None:
                literal = self.literal_d
            stored = self.value(fmt)
            if fmt == "d" and repr(stored) != repr(float(literal)):
                raise ConstantError("%s: literal %s is not a double" % (self.name, literal))
            want = self.expected(fmt)
            if stored != want:
                raise ConstantError(
                    "%s (%s, %s): literal %s is %r, the rule %s gives %r"
                    % (self.name, fmt, self.formula, literal, stored, self.rule if fmt == "d" else self.rule_s, want)
                )
