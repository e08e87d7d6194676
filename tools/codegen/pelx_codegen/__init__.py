"""pelx straight-line kernel generator (Python 3 standard library only).

One toolkit for every bank of straight-line kernels. A kernel member is
written once as its operation network, exactly as its algorithm states it;
the toolkit checks it, runs it against a DFT and emits it as C++ compiled
once per processor level.

  levels.py     the processor levels and their facts (FMA, vector width,
                family, many-core), read from the build's table of levels
                (src/level/levels.json)
  rounding.py   IEEE rounding of sums, products and fused operations, double
                and single precision
  constants.py  stored constants: literal, formula and rule (nearest, from the
                double angle, stated ulp offset), recomputed in `decimal`
  netlist.py    Net: the operations of one member in one evaluation form
                (loads, constants, the scale, add, sub, sign flip, rounded
                product, fma/fms/fnma/fnms, multiplication by +-i, bit copies,
                stores, calls of other members), the complex product forms of
                the levels, the checker and the evaluator
  frames.py     the arrays and parameters of a member by kind and scaling;
                real members whose half spectrum the C++ frame maps to a
                packed format (the network addresses it in PERM order)
  dft_check.py  the self-check of a network against a directly summed DFT
  emit_cpp.py   one C++ source per family: per member one function template
                over the element type, written per component with V<T, 1>,
                one template per evaluation form under its level condition
  vectors.py    a per-level test source holding every member to the bits of
                its network on fixed inputs
  families/     the families, one module per group of kernels (small.py:
                framework lengths 1, 2 and split 4; sse_real.py: the real
                codelets of the SSE levels and their complex length 4)

Adding a family: write a module under families/ whose families() returns
{family name: (levels, [Member, ...])}, each Member with a build(form)
function that returns its Net; register it in gen_codelets.all_families(); a family whose members have
entry points of their own gives each Member its headers and entries;
list the family in the sources.cmake of the directory that compiles it. The
generator refuses the family, and so fails the build, when a network breaks
a rule (a fused operation at a level without FMA, a load after the first
store, an element read or written outside its array, an input never read, a
value never used, an output written twice or never, a constant off its rule)
or when it does not compute its DFT.
"""
