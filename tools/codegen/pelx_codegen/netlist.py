"""Operation networks of straight-line kernels.

A network (Net) is the list of operations of one kernel member in one
evaluation form, in the order written: loads of input elements, constants,
the scale parameter, additions, subtractions, sign flips, rounded products,
fused multiply-adds, bit copies and stores of output elements. Every value is
one real component; complex arithmetic is written on (re, im) pairs by the
helpers at the end (multiplication by +i or -i is a swap plus one sign flip).

Each operation rounds as its kind says and nothing is simplified: a product
by 1 or 0 that a kernel writes stays a product (it decides NaN and -0
results), and the grouping is the one written. The checker (check) refuses a
network that breaks the rules every member keeps, and evaluate runs it in
Python with the rounding of each operation, for the self-check against a DFT
and for the expected bits of the tests.
"""

import math

from . import levels
from .constants import Constant
from .rounding import fused, round_to


class NetError(ValueError):
    pass


# Operation kinds: name -> (arity, rounds, fused)
OPS = {
    "load": (0, False, False),  # an input element, as a value
    "load_bits": (0, False, False),  # an input element, bit for bit (copies)
    "const": (0, False, False),
    "param": (0, False, False),  # the scale
    "add": (2, True, False),
    "sub": (2, True, False),
    "neg": (1, False, False),  # sign flip, exact
    "mul": (2, True, False),  # rounded product
    "fma": (3, True, True),  # a*b + c
    "fms": (3, True, True),  # a*b - c
    "fnma": (3, True, True),  # -a*b + c
    "fnms": (3, True, True),  # -a*b - c
    "store": (1, False, False),
    "store_bits": (1, False, False),
    "call": (0, False, False),  # another member on whole arrays of this one
}

FUSED = tuple(k for k, v in OPS.items() if v[2])


def form_of_level(code):
    """The form of the complex product z * (c - i s) (and of every other
    place a kernel family fuses) at a level: rounded products where the level
    has no FMA, the products with c fused at the 256-bit levels with FMA
    (AVX2), those with s fused at the AVX-512 levels."""
    level = levels.level(code)
    if not level.fma:
        return "unfused"
    return "fma_s" if level.family == "avx512" else "fma_c"


def forms_of_levels():
    """Level code -> form_of_level, for every level."""
    return {code: form_of_level(code) for code in levels.codes()}


class Node:
    __slots__ = ("net", "index", "op", "args", "array", "pos", "const", "name", "callee", "binding")

    def __init__(self, net, index, op, args=(), array=None, pos=None, const=None, name=None, callee=None,
                 binding=None):
        self.net, self.index, self.op, self.args = net, index, op, tuple(args)
        self.array, self.pos, self.const, self.name = array, pos, const, name
        self.callee, self.binding = callee, binding

    def __repr__(self):
        return "t%d=%s" % (self.index, self.op)


class Net:
    """One member's network. `inputs` and `outputs` map array names to their
    lengths in reals; `params` names the scalar parameters (the scale)."""

    def __init__(self, name, inputs, outputs, params=()):
        self.name = name
        self.inputs = dict(inputs)
        self.outputs = dict(outputs)
        self.params = tuple(params)
        self.nodes = []

    def _add(self, op, args=(), **kw):
        arity = OPS[op][0]
        if len(args) != arity:
            raise NetError("%s: %s takes %d operands, got %d" % (self.name, op, arity, len(args)))
        for a in args:
            if not isinstance(a, Node) or a.net is not self:
                raise NetError("%s: %s uses a value of another network" % (self.name, op))
            if a.op in ("store", "store_bits"):
                raise NetError("%s: %s uses a store as a value" % (self.name, op))
        node = Node(self, len(self.nodes), op, args, **kw)
        self.nodes.append(node)
        return node

    # ---- operations ----
    def load(self, array, pos):
        return self._add("load", array=array, pos=pos)

    def load_bits(self, array, pos):
        return self._add("load_bits", array=array, pos=pos)

    def const(self, constant):
        if not isinstance(constant, Constant):
            raise NetError("%s: a constant needs its literal, formula and rule" % self.name)
        return self._add("const", const=constant)

    def param(self, name):
        if name not in self.params:
            raise NetError("%s: no parameter %r" % (self.name, name))
        return self._add("param", name=name)

    def add(self, a, b):
        return self._add("add", (a, b))

    def sub(self, a, b):
        return self._add("sub", (a, b))

    def neg(self, a):
        return self._add("neg", (a,))

    def mul(self, a, b):
        return self._add("mul", (a, b))

    def fma(self, a, b, c):
        return self._add("fma", (a, b, c))

    def fms(self, a, b, c):
        return self._add("fms", (a, b, c))

    def fnma(self, a, b, c):
        return self._add("fnma", (a, b, c))

    def fnms(self, a, b, c):
        return self._add("fnms", (a, b, c))

    def store(self, array, pos, value):
        return self._add("store", (value,), array=array, pos=pos)

    def store_bits(self, array, pos, value):
        if value.op != "load_bits":
            raise NetError("%s: a bit copy stores a loaded element unchanged" % self.name)
        return self._add("store_bits", (value,), array=array, pos=pos)

    def call(self, callee, binding):
        """Runs the member `callee` (its own checked network) on whole arrays
        of this one: binding maps each array of the callee to an array of
        this member; a callee input bound to an output of this member reads
        what this member stored there (a call in place on the output). The
        callee's parameters are this member's parameters of the same names."""
        names = set(callee.inputs) | set(callee.outputs)
        if set(binding) != names:
            raise NetError("%s: call of %s binds %s, needs %s" % (self.name, callee.name, sorted(binding), sorted(names)))
        for a, ours in binding.items():
            length = callee.inputs.get(a, callee.outputs.get(a))
            mine = self.inputs.get(ours, self.outputs.get(ours))
            if mine is None or (a in callee.outputs and ours not in self.outputs):
                raise NetError("%s: call of %s binds %s to %r, which is no array it may use" % (self.name, callee.name, a, ours))
            if mine < length:
                raise NetError("%s: call of %s needs %d elements of %s" % (self.name, callee.name, length, ours))
        for p in callee.params:
            if p not in self.params:
                raise NetError("%s: call of %s needs parameter %r" % (self.name, callee.name, p))
        return self._add("call", callee=callee, binding=dict(binding))

    # ---- complex helpers on (re, im) pairs ----
    def times_plus_i(self, z):
        """+i * (re, im) = (-im, re): a swap and one sign flip."""
        re, im = z
        return (self.neg(im), re)

    def times_minus_i(self, z):
        """-i * (re, im) = (im, -re): a swap and one sign flip."""
        re, im = z
        return (im, self.neg(re))

    def cmul_conj(self, z, c, s, form, backward=False):
        """z * (c - i s) (forward; z * (c + i s) when backward) in the
        product form of the level:
          unfused: (re*c + im*s, im*c - re*s), all four products rounded;
          fma_c:   (fma(re, c, [im*s]), fma(im, c, -[re*s]));
          fma_s:   (fma(im, s, [re*c]), fma(re, -s, [im*c])).
        Backward changes the sign of every s term."""
        re, im = z
        if form == "unfused":
            a, b = self.mul(re, c), self.mul(im, s)
            d, e = self.mul(im, c), self.mul(re, s)
            if backward:
                return (self.sub(a, b), self.add(d, e))
            return (self.add(a, b), self.sub(d, e))
        if form == "fma_c":
            b, e = self.mul(im, s), self.mul(re, s)
            if backward:
                return (self.fms(re, c, b), self.fma(im, c, e))
            return (self.fma(re, c, b), self.fms(im, c, e))
        if form == "fma_s":
            a, d = self.mul(re, c), self.mul(im, c)
            if backward:
                return (self.fnma(im, s, a), self.fma(re, s, d))
            return (self.fma(im, s, a), self.fnma(re, s, d))
        raise NetError("%s: unknown product form %r" % (self.name, form))

    # ---- reading ----
    def stores(self):
        return [n for n in self.nodes if n.op in ("store", "store_bits")]

    def uses_fused(self):
        return any(n.op in FUSED for n in self.nodes)

    def constants(self):
        return [n.const for n in self.nodes if n.op == "const"]


def check(net, level):
    """Refuses (NetError) a network that a member of the level may not be:
    a fused operation at a level without FMA, a load after the first store,
    an element read or written outside its array, an input never read, a
    value never used, an output element written twice or never, a constant
    that fails its rule."""
    facts = levels.level(level)
    if facts is None:
        raise NetError("%s: unknown level %r" % (net.name, level))
    first_store = None
    read = {a: set() for a in net.inputs}
    written = {a: [0] * n for a, n in net.outputs.items()}
    for node in net.nodes:
        if node.op in FUSED and not facts.fma:
            raise NetError("%s: fused %s at level %d, which has no FMA" % (net.name, node.op, level))
        if node.op in ("load", "load_bits"):
            if first_store is not None:
                raise NetError(
                    "%s: load of %s[%d] after the first store (%s[%d]): every input is read before any output is written"
                    % (net.name, node.array, node.pos, first_store.array, first_store.pos)
                )
            if node.array not in net.inputs:
                raise NetError("%s: load from %r, which is no input" % (net.name, node.array))
            if not 0 <= node.pos < net.inputs[node.array]:
                raise NetError("%s: load of %s[%d] outside the array" % (net.name, node.array, node.pos))
            read[node.array].add(node.pos)
        elif node.op in ("store", "store_bits"):
            if node.array not in net.outputs:
                raise NetError("%s: store to %r, which is no output" % (net.name, node.array))
            if not 0 <= node.pos < net.outputs[node.array]:
                raise NetError("%s: store to %s[%d] outside the array" % (net.name, node.array, node.pos))
            written[node.array][node.pos] += 1
            if first_store is None:
                first_store = node
        elif node.op == "call":
            check(node.callee, level)
            reads_own = set()
            for a, ours in node.binding.items():
                if a not in node.callee.inputs:
                    continue
                n_read = node.callee.inputs[a]
                if ours in net.inputs:
                    if first_store is not None:
                        raise NetError(
                            "%s: call of %s reads input %s after the first store: every input is read before any output is written"
                            % (net.name, node.callee.name, ours)
                        )
                    read[ours].update(range(n_read))
                else:
                    if any(written[ours][i] == 0 for i in range(n_read)):
                        raise NetError("%s: call of %s reads %s before it is written" % (net.name, node.callee.name, ours))
                    reads_own.add(ours)
            for a, ours in node.binding.items():
                if a not in node.callee.outputs:
                    continue
                for i in range(node.callee.outputs[a]):
                    # A call in place on an output rewrites what this member stored there.
                    if ours not in reads_own:
                        written[ours][i] += 1
                if first_store is None:
                    first_store = node
        elif node.op == "const":
            node.const.check()
    used = set()
    for node in net.nodes:
        used.update(x.index for x in node.args)
    for node in net.nodes:
        if node.op not in ("store", "store_bits", "call") and node.index not in used:
            raise NetError("%s: value t%d (%s) is computed and never used" % (net.name, node.index, node.op))
    for a, n in net.inputs.items():
        missing = sorted(set(range(n)) - read[a])
        if missing:
            raise NetError("%s: input %s[%s] never read" % (net.name, a, ",".join(map(str, missing))))
    for a, counts in written.items():
        for pos, count in enumerate(counts):
            if count != 1:
                raise NetError("%s: output %s[%d] written %d times" % (net.name, a, pos, count))


def evaluate(net, inputs, fmt, params=None):
    """Runs the network on `inputs` (array name -> list of values of the
    format) with the rounding of every operation; returns the output arrays.
    All loads are taken from the inputs as given (separate arrays)."""
    params = params or {}
    val = {}
    out = {a: [None] * n for a, n in net.outputs.items()}
    for node in net.nodes:
        op, a = node.op, [val[x.index] for x in node.args]
        if op in ("load", "load_bits"):
            v = inputs[node.array][node.pos]
        elif op == "const":
            v = node.const.value(fmt)
        elif op == "param":
            v = round_to(params[node.name], fmt)
        elif op == "add":
            v = round_to(a[0] + a[1], fmt)
        elif op == "sub":
            v = round_to(a[0] - a[1], fmt)
        elif op == "neg":
            v = -a[0]
        elif op == "mul":
            v = round_to(a[0] * a[1], fmt)
        elif op == "fma":
            v = fused(a[0], a[1], a[2], fmt)
        elif op == "fms":
            v = fused(a[0], a[1], -a[2], fmt)
        elif op == "fnma":
            v = fused(-a[0], a[1], a[2], fmt)
        elif op == "fnms":
            v = fused(-a[0], a[1], -a[2], fmt)
        elif op in ("store", "store_bits"):
            out[node.array][node.pos] = a[0]
            continue
        elif op == "call":
            args = {}
            for x, ours in node.binding.items():
                if x in node.callee.inputs:
                    src = inputs[ours] if ours in inputs else out[ours]
                    args[x] = list(src[: node.callee.inputs[x]])
            res = evaluate(node.callee, args, fmt, params)
            for x, ours in node.binding.items():
                if x in res:
                    out[ours][: len(res[x])] = res[x]
            continue
        else:
            raise NetError("%s: unknown operation %r" % (net.name, op))
        val[node.index] = v
    return out


def same_ops(a, b):
    """Whether two networks are the same operations in the same order."""
    if len(a.nodes) != len(b.nodes):
        return False
    for x, y in zip(a.nodes, b.nodes):
        if (x.op, x.array, x.pos, x.name) != (y.op, y.array, y.pos, y.name):
            return False
        if x.op == "call" and (x.callee.name, x.binding) != (y.callee.name, y.binding):
            return False
        if [p.index for p in x.args] != [p.index for p in y.args]:
            return False
        if (x.const and x.const.literal_d) != (y.const and y.const.literal_d):
            return False
    return True


def is_nan(x):
    return isinstance(x, float) and math.isnan(x)
