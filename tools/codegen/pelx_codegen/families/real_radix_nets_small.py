"""Networks of the real batch radix codelets of radices 1, 2 and 4 (see
real_radix_nets for the builders' form). None multiplies, so every form
holds the same operations and every level of a precision the same bits.

  radix 1  a copy: y_0 = x_0.
  radix 2  y_0 = x_0 + x_1, y_1 = x_0 - x_1 (both directions).
  radix 4  first stage, real and imaginary parts apart: s02 = x_0 + x_2,
           d02 = x_0 - x_2, s13 = x_1 + x_3, d13 = x_1 - x_3; then
           y_0 = s02 + s13, y_2 = s02 - s13 and, forward, y_1 = d02 - i d13,
           y_3 = d02 + i d13 (backward the other way round). The product by
           -i or +i is the exchange of the parts of d13, its sign folded
           into the choice of addition or subtraction.
"""


def _radix1(net, x, backward, form):
    return [x[0]]


def _radix2(net, x, backward, form):
    (a, b), (c, d) = x
    return [(net.add(a, c), net.add(b, d)), (net.sub(a, c), net.sub(b, d))]


def dft4(net, x, backward, form=None):
    """The 4-point DFT of x (also the 4-point step of radix 12)."""
    (r0, i0), (r1, i1), (r2, i2), (r3, i3) = x
    s02r, s02i = net.add(r0, r2), net.add(i0, i2)
    d02r, d02i = net.sub(r0, r2), net.sub(i0, i2)
    s13r, s13i = net.add(r1, r3), net.add(i1, i3)
    d13r, d13i = net.sub(r1, r3), net.sub(i1, i3)
    y0 = (net.add(s02r, s13r), net.add(s02i, s13i))
    y2 = (net.sub(s02r, s13r), net.sub(s02i, s13i))
    minus_i = (net.add(d02r, d13i), net.sub(d02i, d13r))  # d02 - i d13
    plus_i = (net.sub(d02r, d13i), net.add(d02i, d13r))  # d02 + i d13
    if backward:
        return [y0, plus_i, y2, minus_i]
    return [y0, minus_i, y2, plus_i]


NETWORKS = {1: _radix1, 2: _radix2, 4: dft4}
