#!/usr/bin/env python3
"""Unit tests of the kernel generator toolkit (run by CTest)."""

import cmath
import math
import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_codelets  # noqa: E402
from pelx_codegen.constants import Constant, ConstantError, Formula  # noqa: E402
from pelx_codegen.dft_check import self_check  # noqa: E402
from pelx_codegen.families import real_radix_nets, real_radix_nets_odd_b, small, sse_real  # noqa: E402
from pelx_codegen.frames import complex_element, make_net, store_complex  # noqa: E402
from pelx_codegen import levels  # noqa: E402
from pelx_codegen.netlist import NetError, check, evaluate, same_ops  # noqa: E402
from pelx_codegen.rounding import bits, fused, round_exact, round_to  # noqa: E402
from fractions import Fraction  # noqa: E402


class Rounding(unittest.TestCase):
    def test_single_sum_rounds_to_nearest_even(self):
        one = 1.0
        half_ulp = 2.0**-24
        self.assertEqual(round_to(one + half_ulp, "s"), 1.0)  # tie to even
        self.assertEqual(round_to(one + 3 * half_ulp, "s"), 1.0 + 2.0**-22)
        self.assertEqual(round_to(1e39, "s"), math.inf)

    def test_fused_rounds_once(self):
        a = 1.0 + 2.0**-30
        # a*a - 1 exactly is 2^-29 + 2^-60; rounded product first loses 2^-60.
        self.assertEqual(fused(a, a, -1.0, "d"), 2.0**-29 + 2.0**-60)
        self.assertEqual(round_to(a * a, "d") - 1.0, 2.0**-29)
        x = round_to(1.0 + 2.0**-12, "s")
        self.assertEqual(fused(x, x, -1.0, "s"), 2.0**-11 + 2.0**-24)

    def test_round_exact_matches_float(self):
        for q in (Fraction(1, 3), Fraction(-2, 7), Fraction(10**30 + 1, 3)):
            self.assertEqual(round_exact(q, "d"), float(q))
        self.assertEqual(round_exact(Fraction(1, 3), "s"), round_to(1 / 3, "s"))


class Constants(unittest.TestCase):
    def test_one_ulp_low_doubles(self):
        # Two stored doubles one unit in the last place below the nearest.
        for lit, k, n in (("0.19509032201612825", 1, 32), ("0.29028467725446233", 3, 64)):
            Constant("c", lit, Formula("sin", k, n), "nearest", ulp=-1).check()
            with self.assertRaises(ConstantError):
                Constant("c", lit, Formula("sin", k, n), "nearest").check()
        Constant("c", "0.19509032201612828", Formula("sin", 1, 32), "nearest").check()

    def test_lengths_5_and_7_come_from_the_double_angle(self):
        table = [
            ("0.30901699437494745", "cos", 1, 5),
            ("-0.8090169943749473", "cos", 2, 5),
            ("0.9510565162951535", "sin", 1, 5),
            ("0.5877852522924732", "sin", 2, 5),
            ("0.6234898018587336", "cos", 1, 7),
            ("-0.22252093395631434", "cos", 2, 7),
            ("-0.900968867902419", "cos", 3, 7),
            ("0.7818314824680298", "sin", 1, 7),
            ("0.9749279121818236", "sin", 2, 7),
            ("0.43388373911755823", "sin", 3, 7),
        ]
        for lit, f, k, n in table:
            Constant("c", lit, Formula(f, k, n), "double_angle").check()
        # The same literals are not the nearest doubles where the table says
        # they differ.
        with self.assertRaises(ConstantError):
            Constant("c", "-0.8090169943749473", Formula("cos", 2, 5), "nearest").check()
        with self.assertRaises(ConstantError):
            Constant("c", "0.43388373911755823", Formula("sin", 3, 7), "nearest").check()

    def test_stated_offset_and_single_precision(self):
        Constant("c", "-0.8090169943749473", Formula("cos", 2, 5), "nearest", ulp=1).check()
        Constant("r2", "1.4142135623730951", Formula("cos", 1, 8, scale=2)).check()
        Constant("h", "0.5", Formula("exact", 1, 2)).check()
        Constant("c", "0.9510565162951535", Formula("sin", 1, 5), "double_angle", literal_s="0.95105654").check()
        with self.assertRaises(ConstantError):
            Constant("c", "0.9510565162951535", Formula("sin", 1, 5), "double_angle", literal_s="0.9510566").check()
        with self.assertRaises(ConstantError):
            Constant("c", "0.3090169943749475", Formula("cos", 1, 5), "double_angle").check()


def _net_n2():
    net = make_net("t_n2", "c2c", 2, False)
    x0 = complex_element(net, "c2c", 0)
    x1 = complex_element(net, "c2c", 1)
    store_complex(net, "c2c", 0, (net.add(x0[0], x1[0]), net.add(x0[1], x1[1])))
    store_complex(net, "c2c", 1, (net.sub(x0[0], x1[0]), net.sub(x0[1], x1[1])))
    return net


class Checker(unittest.TestCase):
    def test_valid_network_passes_at_every_level(self):
        for level in levels.codes():
            check(_net_n2(), level)

    def test_load_after_first_store_refused(self):
        net = make_net("late", "real", 2, False)
        a = net.load("in", 0)
        net.store("out", 1, net.neg(a))
        b = net.load("in", 1)
        net.store("out", 0, net.add(a, b))
        with self.assertRaisesRegex(NetError, "after the first store"):
            check(net, 0)

    def test_fused_refused_without_fma(self):
        net = make_net("f", "real", 1, True)
        x = net.load("in", 0)
        s = net.param("scale")
        net.store("out", 0, net.fma(x, s, x))
        for level in (0, 2, 3, 4):
            with self.assertRaisesRegex(NetError, "no FMA"):
                check(net, level)
        for level in (5, 6, 7):
            check(net, level)

    def test_broken_networks_refused(self):
        def build(fault):
            net = make_net("b", "real", 2, False)
            a = net.load("in", 0)
            b = net.load("in", 1) if fault != "unread" else None
            if fault == "range":
                net.load("in", 2)
            t = net.add(a, b) if b is not None else net.neg(a)
            if fault == "dead":
                net.sub(a, a)
            net.store("out", 0, t)
            if fault != "unwritten":
                net.store("out", 1, net.sub(a, b) if b is not None else a)
            if fault == "twice":
                net.store("out", 1, t)
            return net

        for fault, pattern in (
            ("unread", "never read"),
            ("range", "outside"),
            ("dead", "never used"),
            ("unwritten", "written 0 times"),
            ("twice", "written 2 times"),
        ):
            with self.subTest(fault=fault), self.assertRaisesRegex(NetError, pattern):
                check(build(fault), 0)

    def test_foreign_value_and_bad_constant_refused(self):
        a, b = make_net("a", "real", 1, False), make_net("b", "real", 1, False)
        x = a.load("in", 0)
        with self.assertRaises(NetError):
            b.neg(x)
        net = make_net("k", "real", 1, False)
        c = net.const(Constant("c", "0.7", Formula("cos", 1, 8)))
        net.store("out", 0, net.mul(net.load("in", 0), c))
        with self.assertRaises(ConstantError):
            check(net, 0)

    def test_bit_copy_only_of_a_loaded_element(self):
        net = make_net("c", "real", 1, False)
        x = net.load("in", 0)
        with self.assertRaises(NetError):
            net.store_bits("out", 0, net.neg(x))


class Calls(unittest.TestCase):
    def _callee(self):
        return small.families()["cdl_fw_c2c_n2"][1][0].build("unfused")

    def test_call_from_input_to_output_then_in_place(self):
        # A length-2 transform from input to output, then once more in place
        # on the output: twice the input.
        net = make_net("twice", "c2c", 2, False)
        net.call(self._callee(), {"in": "in", "out": "out"})
        net.call(self._callee(), {"in": "out", "out": "out"})
        check(net, 0)
        got = evaluate(net, {"in": [1.0, 2.0, 3.0, 4.0]}, "d")["out"]
        self.assertEqual(got, [2.0, 4.0, 6.0, 8.0])
        from pelx_codegen.emit_cpp import _body

        self.assertIn("cdl_fw_c2c_n2_d(out, out);", "\n".join(_body(net)))

    def test_call_reading_input_after_a_store_refused(self):
        net = make_net("late", "c2c", 2, False)
        x = net.load("in", 0)
        net.store("out", 0, x)
        net.call(self._callee(), {"in": "in", "out": "out"})
        with self.assertRaisesRegex(NetError, "after the first store"):
            check(net, 0)

    def test_call_reading_unwritten_output_refused(self):
        net = make_net("early", "c2c", 2, False)
        net.call(self._callee(), {"in": "out", "out": "out"})
        with self.assertRaisesRegex(NetError, "before it is written"):
            check(net, 0)
        with self.assertRaises(NetError):
            make_net("bad", "c2c", 2, False).call(self._callee(), {"in": "in"})


class SelfCheck(unittest.TestCase):
    def test_networks_against_the_dft(self):
        self_check(_net_n2(), "c2c", 2, ("fwd", "bwd"), "d")

    def test_wrong_network_fails(self):
        net = make_net("w", "c2c", 2, False)
        x0 = complex_element(net, "c2c", 0)
        x1 = complex_element(net, "c2c", 1)
        store_complex(net, "c2c", 0, (net.add(x0[0], x1[0]), net.add(x0[1], x1[1])))
        store_complex(net, "c2c", 1, (net.sub(x1[0], x0[0]), net.sub(x0[1], x1[1])))
        with self.assertRaisesRegex(NetError, "differs"):
            self_check(net, "c2c", 2, ("fwd",), "d")

    def test_product_forms(self):
        # A length-2 twiddle product in the three forms: each is z*(c - i s)
        # within rounding, and the fused forms round differently.
        c = Constant("c", "0.7071067811865476", Formula("cos", 1, 8))
        results = {}
        for form in ("unfused", "fma_c", "fma_s"):
            net = make_net("p", "c2c", 1, False)
            z = complex_element(net, "c2c", 0)
            k = net.const(c)
            w = net.cmul_conj(z, k, k, form)
            store_complex(net, "c2c", 0, w)
            x = [round_to(0.1, "d"), round_to(0.3, "d")]
            results[form] = evaluate(net, {"in": x}, "d")["out"]
            want = complex(*x) * complex(0.7071067811865476, -0.7071067811865476)
            self.assertAlmostEqual(results[form][0], want.real, places=15)
            self.assertAlmostEqual(results[form][1], want.imag, places=15)
            check(net, 7 if form != "unfused" else 0)
            if form != "unfused":
                with self.assertRaises(NetError):
                    check(net, 4)


class Families(unittest.TestCase):
    def test_every_member_checks_at_its_levels(self):
        for name, (levels, members) in small.families().items():
            text = gen_codelets.build_family(name, levels, members)
            self.assertIn("namespace pelx::PELX_LEVEL_NS", text)
            for m in members:
                self.assertIn("void %s_d(" % m.name, text)
                self.assertIn("void %s_s(" % m.name, text)

    def test_worked_values(self):
        fams = small.families()

        def member(family, name):
            return next(m for m in fams[family][1] if m.name == name).build("unfused")

        real2 = member("cdl_fw_real_n2", "cdl_fw_real_n2")
        self.assertEqual(evaluate(real2, {"in": [3.0, 5.0]}, "d")["out"], [8.0, -2.0])
        real2s = member("cdl_fw_real_n2", "cdl_fw_real_n2_scaled")
        self.assertEqual(evaluate(real2s, {"in": [3.0, 5.0]}, "s", {"scale": 0.5})["out"], [4.0, -1.0])
        c2 = member("cdl_fw_c2c_n2", "cdl_fw_c2c_n2")
        self.assertEqual(evaluate(c2, {"in": [1.0, 2.0, 3.0, 4.0]}, "d")["out"], [4.0, 6.0, -2.0, -2.0])
        s4 = member("cdl_fw_split_n4", "cdl_fw_split_n4_fwd")
        out = evaluate(s4, {"re_in": [0.0, 1.0, 0.0, 0.0], "im_in": [0.0] * 4}, "d")
        self.assertEqual(out["re_out"], [1.0, 0.0, -1.0, 0.0])
        self.assertEqual(out["im_out"], [0.0, -1.0, 0.0, 1.0])

    def test_copy_keeps_bits(self):
        net = small.families()["cdl_fw_real_n1"][1][0].build("unfused")
        out = evaluate(net, {"in": [-0.0]}, "d")["out"]
        self.assertEqual(bits(out[0], "d"), 1 << 63)

    def test_level_to_form_map_in_the_emission(self):
        from pelx_codegen.families import probe

        levels, members = probe.families()["cdl_probe_forms"]
        text = gen_codelets.build_family("cdl_probe_forms", levels, members)
        self.assertIn("#if PELX_LEVEL == 0 || PELX_LEVEL == 2 || PELX_LEVEL == 3 || PELX_LEVEL == 4", text)
        self.assertIn("#elif PELX_LEVEL == 5", text)
        self.assertIn("#elif PELX_LEVEL == 6 || PELX_LEVEL == 7", text)
        self.assertIn("fnmadd(", text)
        # Lengths 1 and 2 have one network for every level: no level condition.
        levels, members = small.families()["cdl_fw_c2c_n2"]
        self.assertNotIn("#if", gen_codelets.build_family("cdl_fw_c2c_n2", levels, members))

    def test_products_by_one_and_zero_stay(self):
        from pelx_codegen.families import probe

        net = probe.families()["cdl_probe_forms"][1][2].build("unfused")
        out = evaluate(net, {"in": [math.inf, -2.0]}, "d")["out"]
        self.assertEqual(out[0], math.inf)
        self.assertEqual(bits(out[1], "d"), 1 << 63)  # -2 * 0 = -0
        out = evaluate(net, {"in": [1.0, math.inf]}, "d")["out"]
        self.assertTrue(math.isnan(out[1]))  # inf * 0, not 0

    def test_generator_writes_sources(self):
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(gen_codelets.main(["gen", d, "cdl_fw_split_n4"]), 0)
            self.assertTrue(os.path.exists(os.path.join(d, "cdl_fw_split_n4.cpp")))
            self.assertEqual(gen_codelets.main(["gen", d, "no_such_family"]), 2)



class SseRealCodelets(unittest.TestCase):
    """The real codelets of the SSE levels and the complex length-4 network."""

    def test_operation_counts(self):
        # (additions and subtractions, multiplications, doublings) by member.
        want = {
            (2, "fwd"): (2, 0, 0),
            (2, "bwd"): (2, 0, 0),
            (4, "fwd"): (6, 0, 0),
            (4, "bwd"): (6, 0, 2),
            (8, "fwd"): (20, 2, 0),
            (8, "bwd"): (20, 2, 6),
            (16, "fwd"): (58, 12, 0),
            (16, "bwd"): (58, 12, 14),
            (32, "fwd"): (156, 42, 0),
            (32, "bwd"): (156, 42, 30),
            (64, "fwd"): (398, 132, 0),
            (64, "bwd"): (394, 124, 62),
        }
        for (n, d), (adds, muls, dbls) in want.items():
            counts = {}
            net = sse_real.real_net(n, d, counts)
            self.assertEqual((counts["add"], counts["mul"], counts["dbl"]), (adds, muls, dbls), (n, d))
            # Every counted operation is one rounded operation of the network.
            ops = [node.op for node in net.nodes]
            self.assertEqual(ops.count("add") + ops.count("sub"), adds + dbls)
            self.assertEqual(ops.count("mul"), muls)

    def test_multipliers(self):
        # Fifteen literals, each against its rule; the two double entries one
        # unit in the last place below the nearest doubles.
        self.assertEqual(len(sse_real.MULTIPLIERS), 15)
        for k in sse_real.MULTIPLIERS:
            k.check()
        self.assertEqual(sse_real.SIN[2].literal_d, "0.19509032201612825")
        self.assertEqual(sse_real.SIN[3].literal_d, "0.29028467725446233")
        self.assertEqual(sse_real.SIN[2].value("d"), math.nextafter(0.19509032201612828, 0))
        self.assertEqual(sse_real.SIN[3].value("d"), math.nextafter(0.2902846772544624, 0))
        for m in (1, 4, 5, 6, 7):
            self.assertEqual(sse_real.COS[m].ulp, 0)
            self.assertEqual(sse_real.SIN[m].ulp, 0)

    def _run(self, n, d, values, fmt="d"):
        return evaluate(sse_real.real_net(n, d), {"in": values}, fmt)["out"]

    def test_worked_values(self):
        # PERM order: Re A0, Re A(n/2), Re A1, Im A1, ...
        self.assertEqual(self._run(2, "fwd", [3.0, 5.0]), [8.0, -2.0])
        self.assertEqual(self._run(2, "bwd", [8.0, -2.0]), [6.0, 10.0])
        self.assertEqual(self._run(4, "fwd", [1.0, 2.0, 3.0, 4.0]), [10.0, -2.0, -2.0, 2.0])
        self.assertEqual(self._run(4, "bwd", [10.0, -2.0, -2.0, 2.0]), [4.0, 8.0, 12.0, 16.0])
        c4 = 0.7071067811865476
        impulse = [0.0, 1.0] + [0.0] * 6
        self.assertEqual(self._run(8, "fwd", impulse), [1.0, -1.0, c4, -c4, 0.0, -1.0, -c4, -c4])
        for n, k, re, im in (
            (16, 1, 0.9238795325112867, -0.3826834323650898),
            (32, 1, 0.9807852804032304, -0.19509032201612825),
            (64, 3, 0.9569403357322088, -0.29028467725446233),
        ):
            out = self._run(n, "fwd", [0.0, 1.0] + [0.0] * (n - 2))
            self.assertEqual((out[2 * k], out[2 * k + 1]), (re, im), n)
        out = self._run(64, "fwd", [0.0, 1.0] + [0.0] * 62, "s")
        self.assertEqual((out[2], out[3]), (round_to(0.99518472, "s"), round_to(-0.098017141, "s")))

    def test_constants_and_alternating(self):
        for n in sse_real.LENGTHS:
            self.assertEqual(self._run(n, "fwd", [1.0] * n), [float(n)] + [0.0] * (n - 1))
            alt = [(-1.0) ** j for j in range(n)]
            self.assertEqual(self._run(n, "fwd", alt), [0.0, float(n)] + [0.0] * (n - 2))

    def test_one_network_for_the_sse_levels_and_the_packed_side(self):
        levels, members = sse_real.families()["md_sse_codelets"]
        self.assertEqual(levels, (0, 2, 3))
        text = gen_codelets.build_family("md_sse_codelets", levels, members)
        self.assertNotIn("#if", text)
        self.assertIn("int32_t md_sse_real_codelet_n64_bwd_s(void* in, void* out, Descriptor* node, void*)", text)
        # The packed side goes through the shift and the place of Re A(n/2).
        self.assertIn("S::load(in + nyq)", text)
        self.assertIn("store(out + (2 - shift))", text)
        self.assertIn("0.29028467725446233", text)

    def test_complex_length_four(self):
        fams = sse_real.families()["md_sse_codelets"][1]
        fwd = next(m for m in fams if m.name == "md_sse_cplx_net_n4_fwd").build("unfused")
        bwd = next(m for m in fams if m.name == "md_sse_cplx_net_n4_bwd").build("unfused")
        x = [1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0]
        self.assertEqual(evaluate(fwd, {"in": x}, "s")["out"], [1.0, 1.0, 2.0, 0.0, 1.0, -1.0, 0.0, 0.0])
        self.assertEqual(evaluate(bwd, {"in": x}, "s")["out"], [1.0, 1.0, 0.0, 0.0, 1.0, -1.0, 2.0, 0.0])
        ops = [node.op for node in fwd.nodes]
        self.assertEqual(ops.count("add") + ops.count("sub"), 16)


class RealRadixPow2(unittest.TestCase):
    """The networks of the real batch radix codelets of radices 8, 16 and 32."""

    from pelx_codegen.families import real_radix_nets as rr
    from pelx_codegen.families import real_radix_nets_pow2 as pow2

    FORMS = rr.FORMS

    def _net(self, radix, direction, form):
        return self.rr.radix_net(radix, direction, form, self.pow2.NETWORKS[radix])

    def _run(self, radix, direction, form, x, fmt):
        arrays = {"re_in": [z.real for z in x], "im_in": [z.imag for z in x]}
        out = evaluate(self._net(radix, direction, form), arrays, fmt)
        return [complex(a, b) for a, b in zip(out["re_out"], out["im_out"])]

    @staticmethod
    def _point(rng, fmt):
        return complex(round_to(rng.uniform(-1, 1), fmt), round_to(rng.uniform(-1, 1), fmt))

    def _root(self, e, n, backward, fmt):
        """w^e of length n from the stored constants of the format: cos and sin
        of multiples of pi/16."""
        k = self.pow2.CONSTANTS
        cos16 = [1.0] + [k[c].value(fmt) for c in ("c1", "c2", "c3", "r", "s3", "s2", "s1")] + [0.0]

        def cos(m):
            m %= 32
            m = 32 - m if m > 16 else m
            return cos16[m] if m <= 8 else -cos16[16 - m]

        m = 32 * e // n
        return complex(cos(m), cos(8 - m) if backward else -cos(8 - m))

    def test_every_radix_verifies(self):
        self.assertEqual(sorted(self.pow2.NETWORKS), [8, 16, 32])
        for radix, build in self.pow2.NETWORKS.items():
            self.rr.verify(radix, build)
        with self.assertRaises(NetError):
            self._net(8, "fwd", "fma")

    def test_operation_counts(self):
        # (additions and subtractions, products, fused operations, sign flips)
        unfused = {8: (52, 4, 0, 0), 16: (144, 24, 0, 0), 32: (376, 88, 0, 1)}
        fused = {
            (8, "fwd"): (48, 2, 4, 0),
            (8, "bwd"): (48, 2, 4, 0),
            (16, "fwd"): (136, 16, 8, 0),
            (16, "bwd"): (124, 10, 20, 0),
            (32, "fwd"): (328, 48, 48, 1),
            (32, "bwd"): (328, 48, 48, 1),
        }
        for radix in (8, 16, 32):
            for direction in ("fwd", "bwd"):
                for form in self.FORMS:
                    ops = [n.op for n in self._net(radix, direction, form).nodes]
                    got = (ops.count("add") + ops.count("sub"), ops.count("mul"),
                           sum(ops.count(f) for f in ("fma", "fms", "fnma", "fnms")), ops.count("neg"))
                    if form == "unfused":
                        want = unfused[radix]
                    elif (radix, direction, form) == (32, "bwd", "fma_m"):
                        want = (316, 42, 60, 1)  # three twiddled values fused into the row sums
                    else:
                        want = fused[radix, direction]
                    self.assertEqual(got, want, (radix, direction, form))
        # The AVX2 and both AVX-512 builds share one network, but for the
        # many-core radix-32 backward network.
        from pelx_codegen.netlist import same_ops

        for radix in (8, 16, 32):
            for direction in ("fwd", "bwd"):
                a = self._net(radix, direction, "fma_s")
                self.assertTrue(same_ops(a, self._net(radix, direction, "fma_c")))
                self.assertEqual(same_ops(a, self._net(radix, direction, "fma_m")),
                                 (radix, direction) != (32, "bwd"))

    def test_constants(self):
        k = self.pow2.CONSTANTS
        self.assertEqual(len(k), 14)
        for c in k.values():
            c.check()
            self.assertEqual(c.value("s"), c.expected("s"))
            self.assertEqual(c.value("s"), round_to(c.value("d"), "s"))  # also the double rounded to single
        self.assertEqual(k["r"].literal_d, "0.7071067811865476")
        self.assertEqual(k["s1"].value("d"), math.nextafter(0.19509032201612828, 0))
        self.assertEqual(k["-s1"].value("d"), -k["s1"].value("d"))
        for name in ("c1", "c2", "c3", "s2", "s3", "r"):
            self.assertEqual(k[name].ulp, 0)
        # Radix 8 uses +-sqrt(1/2), radix 16 also +-cos(pi/8) and +-sin(pi/8),
        # radix 32 all fourteen.
        for radix, names in ((8, {"r"}), (16, {"r", "c2", "s2"}), (32, {"r", "c1", "s1", "c2", "s2", "c3", "s3"})):
            for direction in ("fwd", "bwd"):
                for form in self.FORMS:
                    used = {c.name for c in self._net(radix, direction, form).constants()}
                    self.assertEqual(used, names | {"-" + n for n in names}, (radix, direction, form))
        # The nine-digit single literals of the radix-32 table name the same floats.
        for name, lit in (("c1", "0.980785251"), ("s1", "0.195090324"), ("c2", "0.923879504"),
                          ("s2", "0.382683426"), ("c3", "0.831469595"), ("s3", "0.555570245"),
                          ("r", "0.707106769")):
            self.assertEqual(round_to(float(lit), "s"), k[name].value("s"), name)

    def test_radix8_worked_values(self):
        # x_1 = 1: forward y_k = w^k, backward the conjugates, with h exactly
        # the stored sqrt(1/2) of the precision.
        x1 = [0j, 1 + 0j] + [0j] * 6
        for fmt, h in (("d", 0.7071067811865476), ("s", round_to(0.70710677, "s"))):
            want = [1, complex(h, -h), -1j, complex(-h, -h), -1, complex(-h, h), 1j, complex(h, h)]
            for form in self.FORMS:
                self.assertEqual(self._run(8, "fwd", form, x1, fmt), want, (fmt, form))
                self.assertEqual(self._run(8, "bwd", form, x1, fmt), [z.conjugate() for z in want], (fmt, form))

    def test_impulses(self):
        # A single x_j = 1 gives y_k = w^(j k) exactly where the path holds one
        # rounded product at most: every k for radices 8 and 16 and the even j
        # of radix 32; for odd j of radix 32 the k with k mod 8 < 4 (the row
        # twiddles by w^4 and w^12 round once more at the others).
        cases = [(8, j, None) for j in (0, 1, 3)] + [(16, j, None) for j in (0, 1, 2, 3)]
        cases += [(32, j, None) for j in (0, 2, 4, 6)] + [(32, j, 4) for j in (1, 3)]
        for radix, j, below in cases:
            x = [0j] * radix
            x[j] = 1 + 0j
            for form in self.FORMS:
                for fmt in ("d", "s"):
                    for d in ("fwd", "bwd"):
                        y = self._run(radix, d, form, x, fmt)
                        for k in range(radix):
                            if below is None or k % 8 < below:
                                self.assertEqual(y[k], self._root(j * k % radix, radix, d == "bwd", fmt),
                                                 (radix, j, form, fmt, d, k))
        y = self._run(16, "fwd", "unfused", [0j, 1 + 0j] + [0j] * 14, "d")
        self.assertEqual(y[1], complex(0.9238795325112867, -0.3826834323650898))
        self.assertEqual(y[3], complex(0.3826834323650898, -0.9238795325112867))
        self.assertEqual((y[2], y[4], y[8]), (complex(0.7071067811865476, -0.7071067811865476), -1j, -1))
        y = self._run(32, "fwd", "fma_c", [0j, 1 + 0j] + [0j] * 30, "d")
        self.assertEqual(y[1], complex(0.9807852804032304, -0.19509032201612825))

    def test_equal_inputs_and_copied_x0(self):
        v = complex(0.75, -0.5)
        for radix in (8, 16, 32):
            for form in self.FORMS:
                for fmt in ("d", "s"):
                    for d in ("fwd", "bwd"):
                        self.assertEqual(self._run(radix, d, form, [v] * radix, fmt), [radix * v] + [0] * (radix - 1))
                        self.assertEqual(self._run(radix, d, form, [v] + [0j] * (radix - 1), fmt), [v] * radix)

    def test_fused_and_unfused_differ_only_in_the_stated_outputs(self):
        # The AVX networks round the twiddles by sqrt(1/2) and the general
        # twiddles apart from the FMA ones: radix 8 only at odd k, radix 16
        # forward at odd k, backward at k not divisible by 4. The many-core
        # radix-32 backward differs from the server one in rows 1 to 3 only.
        import random

        rng = random.Random(7)
        cases = {(8, "fwd", "unfused", "fma_c"): 2, (8, "bwd", "unfused", "fma_c"): 2,
                 (16, "fwd", "unfused", "fma_c"): 2, (16, "bwd", "unfused", "fma_c"): 4,
                 (32, "bwd", "fma_s", "fma_m"): 4}
        for fmt in ("d", "s"):
            differs = set()
            for _ in range(4):
                for (radix, d, f, g), step in cases.items():
                    x = [self._point(rng, fmt) for _ in range(radix)]
                    a, b = self._run(radix, d, f, x, fmt), self._run(radix, d, g, x, fmt)
                    self.assertEqual(a[::step], b[::step], (radix, d, g))
                    if a != b:
                        differs.add((radix, d, f, g))
            self.assertEqual(differs, set(cases), fmt)  # and the forms are not the same arithmetic

    def test_twiddle_forms(self):
        # Inputs that reach one output through one twiddle product, against
        # that product written out with the rounding of each form: the sqrt(1/2)
        # twiddles of radices 16 and 32 round the sum of the parts first, those
        # of the radix-8 network round the products first (fused at the FMA
        # levels); general twiddles a + i b times alpha + i beta round the
        # products with beta on their own.
        import random

        rng = random.Random(3)
        k = self.pow2.CONSTANTS
        M = "fma_m"
        FUSED = ("fma_c", M, "fma_s")
        for fmt in ("d", "s"):
            def R(v):
                return round_to(v, fmt)

            def F(x, y, z):
                return fused(x, y, z, fmt)

            h, nh, c1, s1, c2, s2 = (k[n].value(fmt) for n in ("r", "-r", "c1", "s1", "c2", "s2"))
            cases = [
                # radix, direction, forms, inputs, output, expected from the inputs' parts
                (8, "fwd", ("unfused",), (1,), 1, lambda a, b: (R(R(a * h) + R(b * h)), R(R(b * h) - R(a * h)))),
                (8, "fwd", FUSED, (1,), 1, lambda a, b: (F(a, h, R(b * h)), F(-a, h, R(b * h)))),
                (8, "bwd", FUSED, (1,), 1, lambda a, b: (F(a, h, -R(b * h)), F(a, h, R(b * h)))),
                (8, "fwd", ("unfused",), (1,), 3,
                 lambda a, b: (R(R(a * nh) - R(b * nh)), R(R(a * nh) + R(b * nh)))),
                (8, "fwd", FUSED, (1,), 3, lambda a, b: (F(a, nh, -R(b * nh)), F(a, nh, R(b * nh)))),
                (16, "fwd", ("unfused",), (1,), 1,
                 lambda a, b: (R(R(a * c2) - R(-b * s2)), R(R(b * c2) + R(-a * s2)))),
                (16, "fwd", FUSED, (1,), 1, lambda a, b: (F(a, c2, -R(-b * s2)), F(b, c2, R(-a * s2)))),
                (16, "fwd", ("unfused",) + FUSED, (1,), 2, lambda a, b: (R(h * R(a + b)), R(h * R(b - a)))),
                (16, "bwd", ("unfused",), (0, 2), 1,
                 lambda a0, b0, a, b: (R(a0 + R(h * R(a - b))), R(b0 + R(h * R(a + b))))),
                (16, "bwd", FUSED, (0, 2), 1, lambda a0, b0, a, b: (F(h, R(a - b), a0), F(h, R(a + b), b0))),
                (16, "bwd", FUSED, (0, 2), 3, lambda a0, b0, a, b: (F(nh, R(a + b), a0), F(h, R(a - b), b0))),
                (16, "bwd", FUSED, (1, 3), 2,
                 lambda a, b, a3, b3: (F(h, R(a - b), R(nh * R(a3 + b3))), F(h, R(a + b), R(h * R(a3 - b3))))),
                (32, "fwd", ("unfused",), (1,), 1,
                 lambda a, b: (R(R(a * c1) + R(b * s1)), R(R(b * c1) - R(a * s1)))),
                (32, "fwd", FUSED, (1,), 1, lambda a, b: (F(a, c1, R(b * s1)), F(b, c1, -R(a * s1)))),
                (32, "bwd", FUSED, (1,), 2, lambda a, b: (F(a, c2, -R(b * s2)), F(b, c2, R(a * s2)))),
                (32, "fwd", ("unfused",) + FUSED, (4,), 3, lambda a, b: (R(h * R(b - a)), R(nh * R(a + b)))),
                (32, "bwd", ("unfused", "fma_c", "fma_s"), (0, 4), 1,
                 lambda a0, b0, a, b: (R(a0 + R(h * R(a - b))), R(b0 + R(h * R(a + b))))),
                (32, "bwd", (M,), (0, 4), 1, lambda a0, b0, a, b: (F(h, R(a - b), a0), F(h, R(a + b), b0))),
                (32, "bwd", (M,), (0, 4), 3, lambda a0, b0, a, b: (F(nh, R(a + b), a0), F(h, R(a - b), b0))),
                (32, "bwd", (M,), (2, 6), 2,
                 lambda a, b, a6, b6: (F(h, R(a - b), R(nh * R(a6 + b6))), F(h, R(a + b), R(h * R(a6 - b6))))),
                # Row twiddle w^4 of radix 32 on the column-twiddled x_1.
                (32, "fwd", FUSED, (1,), 5,
                 lambda a, b: (lambda t: (F(t[0], h, R(t[1] * h)), F(-t[0], h, R(t[1] * h))))(
                     (F(a, c1, R(b * s1)), F(b, c1, -R(a * s1))))),
            ]
            for radix, d, forms, js, out, want in cases:
                for _ in range(3):
                    x = [0j] * radix
                    parts = []
                    for j in js:
                        x[j] = self._point(rng, fmt)
                        parts += [x[j].real, x[j].imag]
                    for form in forms:
                        self.assertEqual(self._run(radix, d, form, x, fmt)[out], complex(*want(*parts)),
                                         (fmt, radix, d, form, js, out))

class RealRadixOddA(unittest.TestCase):
    """Networks of the real batch radix codelets of radices 3, 5, 6, 7, 9 and 10."""

    FMTS = ("d", "s")

    @staticmethod
    def _nets():
        from pelx_codegen.families import real_radix_nets, real_radix_nets_odd_a

        return real_radix_nets, real_radix_nets_odd_a

    def _run(self, radix, direction, form, x, fmt):
        rr, odd = self._nets()
        net = rr.radix_net(radix, direction, form, odd.NETWORKS[radix])
        re = [round_to(z.real, fmt) for z in x]
        im = [round_to(z.imag, fmt) for z in x]
        out = evaluate(net, {"re_in": re, "im_in": im}, fmt)
        return list(zip(out["re_out"], out["im_out"]))

    def _each(self):
        """Every (format, form, direction) a network is evaluated in."""
        rr, _ = self._nets()
        for fmt in self.FMTS:
            for form in rr.FORMS:
                for direction in ("fwd", "bwd"):
                    yield fmt, form, direction

    def test_every_radix_verifies(self):
        rr, odd = self._nets()
        self.assertEqual(sorted(odd.NETWORKS), [3, 5, 6, 7, 9, 10])
        for radix, build in odd.NETWORKS.items():
            rr.verify(radix, build)

    def test_constants(self):
        rr, odd = self._nets()
        # The stored floats, bit for bit, and that they are also the doubles
        # rounded to single precision.
        floats = {
            "r3_c1": 0xBF000000, "r3_c2": 0xBF5DB3D7,
            "r5_c1": 0x3E9E377A, "r5_c2": 0xBF4F1BBD, "r5_s1": 0xBF737871, "r5_s2": 0xBF167918,
            "r7_c1": 0x3F1F9D07, "r7_c2": 0xBE63DC87, "r7_c3": 0xBF66A5E5,
            "r7_s1": 0xBF48261C, "r7_s2": 0xBF7994E0, "r7_s3": 0xBEDE2602,
            "r9_c1": 0x3F441B7D, "r9_s1": 0xBF248DBB, "r9_c2": 0x3E31D0D4,
            "r9_s2": 0xBF7C1C5C, "r9_c4": 0xBF708FB2, "r9_s4": 0xBEAF1D44,
        }
        self.assertEqual(sorted(c.name for c in odd.CONSTANTS), sorted(floats))
        for c in odd.CONSTANTS:
            c.check()
            self.assertEqual(bits(c.value("s"), "s"), floats[c.name], c.name)
            self.assertEqual(c.value("s"), round_to(c.value("d"), "s"), c.name)
        self.assertEqual(odd.R3_C2.value("s"), -0.8660253882408142)
        # cos(4 pi/5) and -sin(4 pi/5) are one unit in the last place off the
        # nearest doubles, -0.8090169943749475 and -0.5877852522924731.
        for c, nearest in ((odd.R5_C2, "-0.8090169943749475"), (odd.R5_S2, "-0.5877852522924731")):
            self.assertEqual(c.expected("d"), float(c.literal_d))
            with self.assertRaises(ConstantError):
                Constant(c.name, c.literal_d, c.formula, "nearest").check()
            Constant(c.name, nearest, c.formula, "nearest").check()
        # Radix 6 reads the radix-3 entries and radix 10 the radix-5 entries;
        # radix 9 shares the radix-3 pair.
        r3 = {id(odd.R3_C1), id(odd.R3_C2)}
        r5 = {id(c) for c in (odd.R5_C1, odd.R5_C2, odd.R5_S1, odd.R5_S2)}
        for radix, want in ((3, r3), (6, r3), (5, r5), (10, r5)):
            net = rr.radix_net(radix, "fwd", "fma_s", odd.NETWORKS[radix])
            self.assertEqual({id(c) for c in net.constants()}, want, radix)
        net = rr.radix_net(9, "fwd", "fma_s", odd.NETWORKS[9])
        self.assertTrue(r3 < {id(c) for c in net.constants()})

    def test_fused_and_rounded_products_by_form_and_direction(self):
        from pelx_codegen.netlist import same_ops

        rr, odd = self._nets()
        fused_ops = ("fma", "fms", "fnma", "fnms")
        # (radix, direction) -> (fused steps, rounded products, additions and
        # subtractions) in the forms unfused, fma_c, fma_m, fma_s.
        table = {
            (3, "fwd"): ((0, 4, 12), (6, 0, 6), (6, 0, 6), (6, 0, 6)),
            (3, "bwd"): ((0, 4, 12), (2, 2, 10), (6, 0, 6), (6, 0, 6)),
            (5, "fwd"): ((0, 16, 32), (12, 4, 20), (12, 4, 20), (12, 4, 20)),
            (5, "bwd"): ((0, 16, 32), (12, 4, 20), (12, 4, 20), (12, 4, 20)),
            # Radix 6: 24 additions and subtractions where t and the sine
            # terms fuse, 32 where only t does, 36 unfused; the server level
            # rounds c2*d forward as AVX2 does.
            (6, "fwd"): ((0, 8, 36), (4, 4, 32), (12, 0, 24), (4, 4, 32)),
            (6, "bwd"): ((0, 8, 36), (12, 0, 24), (12, 0, 24), (12, 0, 24)),
            (7, "fwd"): ((0, 36, 60), (23, 13, 37), (30, 6, 30), (30, 6, 30)),
            (7, "bwd"): ((0, 36, 60), (30, 6, 30), (30, 6, 30), (30, 6, 30)),
            (9, "fwd"): ((0, 40, 80), (20, 20, 60), (32, 14, 48), (32, 14, 48)),
            (9, "bwd"): ((0, 40, 80), (32, 14, 48), (44, 8, 36), (44, 8, 36)),
            # Radix 10 forward at the server level: one fused step becomes a
            # rounded product and one addition.
            (10, "fwd"): ((0, 32, 84), (24, 8, 60), (24, 8, 60), (23, 9, 61)),
            (10, "bwd"): ((0, 32, 84), (24, 8, 60), (24, 8, 60), (24, 8, 60)),
        }
        self.assertEqual(rr.FORMS, ("unfused", "fma_c", "fma_m", "fma_s"))
        for (radix, direction), counts in table.items():
            nets = {f: rr.radix_net(radix, direction, f, odd.NETWORKS[radix]) for f in rr.FORMS}
            for form, want in zip(rr.FORMS, counts):
                ops = [n.op for n in nets[form].nodes]
                got = (sum(ops.count(k) for k in fused_ops), ops.count("mul"), ops.count("add") + ops.count("sub"))
                self.assertEqual(got, want, (radix, direction, form))
            # Forms that round alike are one network, operation for operation.
            for i, f in enumerate(rr.FORMS):
                for g, want_g in zip(rr.FORMS[i + 1 :], counts[i + 1 :]):
                    self.assertEqual(same_ops(nets[f], nets[g]), counts[i] == want_g, (radix, direction, f, g))
            # The two AVX-512 levels differ only in the forward radices 6 and 10.
            self.assertEqual(same_ops(nets["fma_m"], nets["fma_s"]), (radix, direction) not in ((6, "fwd"), (10, "fwd")))

    def test_server_and_many_core_levels_differ_where_they_round_apart(self):
        # Forward radix 6 and 10 are the only networks where the two AVX-512
        # levels differ: radix 6 in the sine terms of both length-3
        # butterflies (outputs 1, 2, 4, 5), radix 10 in the real part of the
        # first cosine sum of the even half alone (real parts of outputs
        # 1, 4, 6, 9). Each may change only those floats, and does for some
        # of a few inputs.
        import random

        rng = random.Random(5)
        may_differ = {6: {(k, part) for k in (1, 2, 4, 5) for part in (0, 1)}, 10: {(k, 0) for k in (1, 4, 6, 9)}}
        for radix, allowed in may_differ.items():
            for fmt in self.FMTS:
                seen = set()
                for _ in range(8):
                    x = [complex(round_to(rng.uniform(-1, 1), fmt), round_to(rng.uniform(-1, 1), fmt)) for _ in range(radix)]
                    m = self._run(radix, "fwd", "fma_m", x, fmt)
                    s = self._run(radix, "fwd", "fma_s", x, fmt)
                    seen |= {(k, part) for k in range(radix) for part in (0, 1) if bits(m[k][part], fmt) != bits(s[k][part], fmt)}
                    self.assertEqual(self._run(radix, "bwd", "fma_m", x, fmt), self._run(radix, "bwd", "fma_s", x, fmt))
                self.assertTrue(seen, (radix, fmt))
                self.assertLessEqual(seen, allowed, (radix, fmt))

    def test_backward_is_forward_with_mirrored_outputs(self):
        # Where both directions round alike, backward output k is forward
        # output (r - k) mod r bit for bit.
        import random

        rng = random.Random(7)
        cases = {3: ("unfused", "fma_m", "fma_s"), 5: ("unfused", "fma_c", "fma_m", "fma_s"), 6: ("unfused", "fma_m"),
                 7: ("unfused", "fma_m", "fma_s"), 10: ("unfused", "fma_c", "fma_m")}
        for radix, forms in cases.items():
            for fmt in self.FMTS:
                x = [complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) for _ in range(radix)]
                for form in forms:
                    fwd = self._run(radix, "fwd", form, x, fmt)
                    bwd = self._run(radix, "bwd", form, x, fmt)
                    for k in range(radix):
                        got = [bits(v, fmt) for v in bwd[k]]
                        want = [bits(v, fmt) for v in fwd[(radix - k) % radix]]
                        self.assertEqual(got, want, (radix, form, fmt, k))

    def test_impulses_constants_and_alternations(self):
        for radix in (3, 5, 6, 7, 9, 10):
            for fmt, form, direction in self._each():
                where = (radix, fmt, form, direction)
                zero = self._run(radix, direction, form, [0j] * radix, fmt)
                self.assertTrue(all(bits(v, fmt) == 0 for y in zero for v in y), where)
                a = complex(0.75, -1.25)
                self.assertEqual(self._run(radix, direction, form, [a] + [0j] * (radix - 1), fmt), [(0.75, -1.25)] * radix, where)
                if radix in (3, 6, 9) or fmt == "s" and radix in (5, 10):
                    ones = self._run(radix, direction, form, [1 + 0j] * radix, fmt)
                    self.assertEqual(ones, [(float(radix), 0.0)] + [(0.0, 0.0)] * (radix - 1), where)
                if radix in (6, 10):
                    p = radix // 2
                    alt = self._run(radix, direction, form, [0j] * p + [1 + 0j] + [0j] * (p - 1), fmt)
                    self.assertEqual(alt, [(float((-1) ** j), 0.0) for j in range(radix)], where)
        # Radix 6: all ones leave +0 in every float of outputs 1 to 5.
        for fmt, form, direction in self._each():
            ones = self._run(6, direction, form, [1 + 0j] * 6, fmt)
            self.assertTrue(all(bits(v, fmt) == 0 for y in ones[1:] for v in y), (fmt, form, direction))

    def test_unit_at_point_one(self):
        _, odd = self._nets()
        for fmt, form, direction in self._each():
            where = (fmt, form, direction)
            sign = 1.0 if direction == "fwd" else -1.0

            def run(radix):
                return self._run(radix, direction, form, [0j, 1 + 0j] + [0j] * (radix - 2), fmt)

            def conj(y):
                return [(re, sign * im) for re, im in y]

            h, m = odd.R3_C1.value(fmt), odd.R3_C2.value(fmt)
            self.assertEqual(run(3), conj([(1.0, 0.0), (h, m), (h, -m)]), where)
            self.assertEqual(run(6), conj([(1.0, 0.0), (0.5, m), (h, m), (-1.0, 0.0), (h, -m), (0.5, -m)]), where)
            c1, c2, s1, s2 = (c.value(fmt) for c in (odd.R5_C1, odd.R5_C2, odd.R5_S1, odd.R5_S2))
            self.assertEqual(run(5), conj([(1.0, 0.0), (c1, s1), (c2, s2), (c2, -s2), (c1, -s1)]), where)
            want10 = [(1.0, 0.0), (-c2, s2), (c1, s1), (-c1, s1), (c2, s2),
                      (-1.0, 0.0), (c2, -s2), (-c1, -s1), (c1, -s1), (-c2, -s2)]
            self.assertEqual(run(10), conj(want10), where)
            c = [k.value(fmt) for k in odd.R7_C]
            s = [k.value(fmt) for k in odd.R7_S]
            half = [(c[q], s[q]) for q in range(3)]
            self.assertEqual(run(7), conj([(1.0, 0.0)] + half + [(re, -im) for re, im in reversed(half)]), where)
            y9 = run(9)
            tw = [(k.value(fmt), w.value(fmt)) for k, w in ((odd.R9_C1, odd.R9_S1), (odd.R9_C2, odd.R9_S2))]
            self.assertEqual(y9[:4], conj([(1.0, 0.0)] + tw + [(h, m)]), where)
            # Point 3 of radix 9 picks the column grouping: exact cube roots.
            y9 = self._run(9, direction, form, [0j] * 3 + [1 + 0j] + [0j] * 5, fmt)
            self.assertEqual(y9, conj([(1.0, 0.0), (h, m), (h, -m)] * 3), where)
            # Point 2 of radix 6 and 10: each sum-and-difference pair agrees.
            for radix in (6, 10):
                y = self._run(radix, direction, form, [0j, 0j, 1 + 0j] + [0j] * (radix - 3), fmt)
                self.assertEqual(y[: radix // 2], y[radix // 2 :], (radix,) + where)


    def _reference(self, radix, direction, form, x, fmt):
        """Each radix's sums written out scalar by scalar as the level rounds
        them (fused: one rounding; otherwise every product and sum rounded)."""
        _, odd = self._nets()
        back = direction == "bwd"

        def rnd(v):
            return round_to(v, fmt)

        def fma(a, b, c):
            return fused(a, b, c, fmt)

        def mul(a, b):
            return rnd(a * b)

        def cadd(u, v):
            return (rnd(u[0] + v[0]), rnd(u[1] + v[1]))

        def csub(u, v):
            return (rnd(u[0] - v[0]), rnd(u[1] - v[1]))

        def plus_minus_i(a, b):
            # (a + i*b, a - i*b), forward order; backward exchanged.
            pair = [(rnd(a[0] - b[1]), rnd(a[1] + b[0])), (rnd(a[0] + b[1]), rnd(a[1] - b[0]))]
            return pair[::-1] if back else pair

        h, m = odd.R3_C1.value(fmt), odd.R3_C2.value(fmt)

        def dft3(a, b, c, fuse_t, fuse_sine):
            s, d = cadd(b, c), csub(b, c)
            if fuse_t:
                t = (fma(h, s[0], a[0]), fma(h, s[1], a[1]))
            else:
                t = (rnd(a[0] + mul(h, s[0])), rnd(a[1] + mul(h, s[1])))
            if fuse_sine:
                z = [(fma(-m, d[1], t[0]), fma(m, d[0], t[1])), (fma(m, d[1], t[0]), fma(-m, d[0], t[1]))]
                z = z[::-1] if back else z
            else:
                z = plus_minus_i(t, (mul(m, d[0]), mul(m, d[1])))
            return [cadd(a, s)] + z

        c1, c2, s1, s2 = (k.value(fmt) for k in (odd.R5_C1, odd.R5_C2, odd.R5_S1, odd.R5_S2))

        def dft5(g, split_p1_re=False):
            a1, b1, a2, b2 = cadd(g[1], g[4]), csub(g[1], g[4]), cadd(g[2], g[3]), csub(g[2], g[3])
            p1, p2, q1, q2 = [], [], [], []
            for i in (0, 1):
                if form == "unfused":
                    p1.append(rnd(g[0][i] + rnd(mul(c1, a1[i]) + mul(c2, a2[i]))))
                    p2.append(rnd(g[0][i] + rnd(mul(c2, a1[i]) + mul(c1, a2[i]))))
                    q1.append(rnd(mul(s1, b1[i]) + mul(s2, b2[i])))
                    q2.append(rnd(mul(s2, b1[i]) - mul(s1, b2[i])))
                else:
                    if split_p1_re and i == 0:
                        # Server forward, even half: (c1*a1 fused onto the
                        # rounded c2*a2) + g0.
                        p1.append(rnd(fma(c1, a1[i], mul(c2, a2[i])) + g[0][i]))
                    else:
                        p1.append(fma(c1, a1[i], fma(c2, a2[i], g[0][i])))
                    p2.append(fma(c1, a2[i], fma(c2, a1[i], g[0][i])))
                    q1.append(fma(s1, b1[i], mul(s2, b2[i])))
                    q2.append(fma(s2, b1[i], -mul(s1, b2[i])))
            y1, y4 = plus_minus_i(p1, q1)
            y2, y3 = plus_minus_i(p2, q2)
            return [cadd(g[0], cadd(a1, a2)), y1, y2, y3, y4]

        fused_forms = form != "unfused"
        avx512 = form in ("fma_m", "fma_s")
        if radix == 3:
            return dft3(x[0], x[1], x[2], fused_forms, avx512 or form == "fma_c" and not back)
        if radix == 6:
            sine = form == "fma_m" or form in ("fma_c", "fma_s") and back
            a = dft3(x[0], x[2], x[4], fused_forms, sine)
            b = dft3(x[3], x[5], x[1], fused_forms, sine)
            return [cadd(a[0], b[0]), csub(a[1], b[1]), cadd(a[2], b[2]), csub(a[0], b[0]), cadd(a[1], b[1]), csub(a[2], b[2])]
        if radix == 5:
            return dft5(x)
        if radix == 10:
            y = dft5([x[0], x[2], x[4], x[6], x[8]], form == "fma_s" and not back)
            z = dft5([x[5], x[7], x[9], x[1], x[3]])
            return [cadd(y[k % 5], z[k % 5]) if k % 2 == 0 else csub(y[k % 5], z[k % 5]) for k in range(10)]
        if radix == 9:
            sine = {"fma_m": (True, back), "fma_s": (True, back), "fma_c": (back, False), "unfused": (False, False)}[form]
            u = [dft3(x[n], x[n + 3], x[n + 6], fused_forms, sine[0]) for n in range(3)]
            for n, k, c, s in ((1, 1, odd.R9_C1, odd.R9_S1), (1, 2, odd.R9_C2, odd.R9_S2),
                               (2, 1, odd.R9_C2, odd.R9_S2), (2, 2, odd.R9_C4, odd.R9_S4)):
                c, s = c.value(fmt), s.value(fmt)
                re, im = u[n][k]
                sg = 1 if back else -1  # forward (re*c - im*s, im*c + re*s)
                if fused_forms:
                    u[n][k] = (fma(re, c, sg * mul(im, s)), fma(im, c, -sg * mul(re, s)))
                else:
                    u[n][k] = (rnd(mul(re, c) + sg * mul(im, s)), rnd(mul(im, c) - sg * mul(re, s)))
            y = [None] * 9
            for k in range(3):
                y[k], y[k + 3], y[k + 6] = dft3(u[0][k], u[1][k], u[2][k], fused_forms, sine[1])
            return y
        # Radix 7.
        C = [k.value(fmt) for k in odd.R7_C]
        S = [k.value(fmt) for k in odd.R7_S]
        s = [None] + [cadd(x[j], x[7 - j]) for j in (1, 2, 3)]
        d = [None] + [csub(x[j], x[7 - j]) for j in (1, 2, 3)]
        a, b = {1: [], 2: [], 3: []}, {1: [], 2: [], 3: []}
        for i in (0, 1):
            x0 = x[0][i]
            s1_, s2_, s3_ = s[1][i], s[2][i], s[3][i]
            d1, d2, d3 = d[1][i], d[2][i], d[3][i]
            if form == "unfused":
                a[1].append(rnd(rnd(mul(C[0], s1_) + mul(C[1], s2_)) + rnd(x0 + mul(C[2], s3_))))
                a[2].append(rnd(rnd(mul(C[1], s1_) + mul(C[2], s2_)) + rnd(x0 + mul(C[0], s3_))))
                a[3].append(rnd(rnd(mul(C[2], s1_) + mul(C[0], s2_)) + rnd(x0 + mul(C[1], s3_))))
                b[1].append(rnd(rnd(mul(S[0], d1) + mul(S[1], d2)) + mul(S[2], d3)))
                b[2].append(rnd(rnd(mul(S[1], d1) - mul(S[2], d2)) - mul(S[0], d3)))
                b[3].append(rnd(rnd(mul(S[2], d1) - mul(S[0], d2)) + mul(S[1], d3)))
                continue
            if avx512 or back:
                a[1].append(fma(C[0], s1_, fma(C[1], s2_, fma(C[2], s3_, x0))))
                a[2].append(fma(C[0], s3_, fma(C[1], s1_, fma(C[2], s2_, x0))))
                a[3].append(fma(C[0], s2_, fma(C[2], s1_, fma(C[1], s3_, x0))))
            else:
                a[1].append(rnd(fma(C[0], s1_, mul(C[1], s2_)) + fma(C[2], s3_, x0)))
                a[2].append(rnd(fma(C[1], s1_, mul(C[2], s2_)) + fma(C[0], s3_, x0)))
                last = fma(C[1], s3_, x0) if i == 0 else rnd(x0 + mul(C[1], s3_))
                a[3].append(rnd(fma(C[2], s1_, mul(C[0], s2_)) + last))
            b[1].append(fma(S[2], d3, fma(S[0], d1, mul(S[1], d2))))
            b[2].append(fma(-S[0], d3, fma(S[1], d1, -mul(S[2], d2))))
            b[3].append(fma(S[1], d3, fma(S[2], d1, -mul(S[0], d2))))
        y = [None] * 7
        y[0] = cadd(cadd(s[1], s[2]), cadd(x[0], s[3]))
        for k in (1, 2, 3):
            y[k], y[7 - k] = plus_minus_i(a[k], b[k])
        return y

    def test_rounding_of_every_sum_bit_for_bit(self):
        import random

        rng = random.Random(11)
        for radix in (3, 5, 6, 7, 9, 10):
            for trial in range(6):
                x = [complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) for _ in range(radix)]
                for fmt, form, direction in self._each():
                    xr = [complex(round_to(z.real, fmt), round_to(z.imag, fmt)) for z in x]
                    got = self._run(radix, direction, form, xr, fmt)
                    want = self._reference(radix, direction, form, [(z.real, z.imag) for z in xr], fmt)
                    self.assertEqual([bits(v, fmt) for y in got for v in y], [bits(v, fmt) for y in want for v in y],
                                     (radix, fmt, form, direction, trial))



class RealRadixOddB(unittest.TestCase):
    """The real batch radix networks of radices 11 to 15."""

    FORMS = ("unfused", "fma_c", "fma_m", "fma_s")
    _nets = {}

    def _net(self, r, direction, form):
        key = (r, direction, form)
        if key not in self._nets:
            self._nets[key] = real_radix_nets.radix_net(r, direction, form, real_radix_nets_odd_b.NETWORKS[r])
        return self._nets[key]

    def _run(self, r, direction, form, x, fmt):
        """Outputs of the network as (re, im) pairs for complex inputs x."""
        arrays = {"re_in": [round_to(z.real, fmt) for z in x], "im_in": [round_to(z.imag, fmt) for z in x]}
        out = evaluate(self._net(r, direction, form), arrays, fmt)
        return list(zip(out["re_out"], out["im_out"]))

    def _cases(self):
        for r in (11, 12, 13, 14, 15):
            for direction in ("fwd", "bwd"):
                for form in self.FORMS:
                    for fmt in ("d", "s"):
                        yield r, direction, form, fmt

    def assertBits(self, got, want, fmt, msg):
        self.assertEqual([(bits(a, fmt), bits(b, fmt)) for a, b in got],
                         [(bits(a, fmt), bits(b, fmt)) for a, b in want], msg)

    def test_every_radix_against_the_dft(self):
        self.assertEqual(sorted(real_radix_nets_odd_b.NETWORKS), [11, 12, 13, 14, 15])
        for r, build in real_radix_nets_odd_b.NETWORKS.items():
            real_radix_nets.verify(r, build)

    def test_fused_and_rounded_operations(self):
        # (fused operations, rounded products, additions and subtractions) by
        # radix, direction and form: the fusing each network states.
        want = {
            11: {"unfused": ((0, 100, 140),) * 2, "fma_c": ((70, 30, 70), (90, 10, 50)),
                 "fma_m": ((85, 15, 55), (80, 20, 60)), "fma_s": ((70, 30, 70), (90, 10, 50))},
            12: {"unfused": ((0, 16, 96),) * 2, "fma_c": ((8, 8, 88), (24, 0, 72)), "fma_m": ((24, 0, 72),) * 2,
                 "fma_s": ((24, 0, 72),) * 2},
            13: {"unfused": ((0, 144, 192),) * 2, "fma_c": ((86, 58, 106), (110, 34, 82)),
                 "fma_m": ((110, 34, 82),) * 2, "fma_s": ((110, 34, 82),) * 2},
            14: {"unfused": ((0, 72, 148),) * 2, "fma_c": ((46, 26, 102), (60, 12, 88)), "fma_m": ((60, 12, 88),) * 2,
                 "fma_s": ((60, 12, 88),) * 2},
            15: {"unfused": ((0, 68, 156),) * 2, "fma_c": ((46, 22, 110),) * 2,
                 "fma_m": ((46, 22, 110), (66, 12, 90)), "fma_s": ((45, 23, 111), (46, 22, 110))},
        }
        for r, forms in want.items():
            for form, by_direction in forms.items():
                for direction, counts in zip(("fwd", "bwd"), by_direction):
                    ops = [n.op for n in self._net(r, direction, form).nodes]
                    got = (sum(ops.count(o) for o in ("fma", "fms", "fnma", "fnms")), ops.count("mul"),
                           ops.count("add") + ops.count("sub"))
                    self.assertEqual(got, counts, (r, direction, form))
                    self.assertEqual(ops.count("neg"), 0)

    def test_shared_networks(self):
        # Radices 12, 13 and 14 run one network at both AVX-512 levels; 11 and
        # 15 differ there. The radix-15 AVX2 network is the many-core forward
        # one and the server backward one.
        for r in (11, 12, 13, 14, 15):
            for direction in ("fwd", "bwd"):
                same = same_ops(self._net(r, direction, "fma_m"), self._net(r, direction, "fma_s"))
                self.assertEqual(same, r in (12, 13, 14), (r, direction))
        self.assertTrue(same_ops(self._net(15, "fwd", "fma_c"), self._net(15, "fwd", "fma_m")))
        self.assertTrue(same_ops(self._net(15, "bwd", "fma_c"), self._net(15, "bwd", "fma_s")))
        self.assertFalse(same_ops(self._net(15, "fwd", "fma_c"), self._net(15, "fwd", "fma_s")))
        # Radix 11: the server cosine sums are the AVX2 ones, the sine chains
        # are those of the many-core level, so the network matches neither.
        for direction in ("fwd", "bwd"):
            self.assertFalse(same_ops(self._net(11, direction, "fma_c"), self._net(11, direction, "fma_s")))

    def test_constants(self):
        odd_b = real_radix_nets_odd_b
        for r, table in odd_b.CONSTANTS.items():
            for k in table:
                k.check()
                # The float is both the one nearest the exact value and the one
                # nearest the double.
                Constant(k.name, k.literal_d, k.formula, k.rule, ulp=k.ulp, literal_s=k.literal_s,
                         rule_s="from_double").check()
            names = [n.const.name for n in self._net(r, "fwd", "fma_s").nodes if n.op == "const"]
            self.assertEqual(sorted(names), sorted(k.name for k in table), r)
        # The float bit patterns, cosines then negated sines.
        patterns = {
            11: "3F575C64 3ED4B147 BE11BAFB BF27A4F4 BF75A155 BF0A6770 BF68DDA4 BF7D64F0 BF4178CE BE903F40",
            12: "BF000000 BF5DB3D7",
            13: "3F62AD3F 3F116CB1 3DF6DBEF BEB58EC6 BF3F9E67 BF788FA5 "
                "BEEDF032 BF52AF12 BF7E222B BF6F5D39 BF29C268 BE750F2A",
            14: "3F1F9D07 BE63DC87 BF66A5E5 BF48261C BF7994E0 BEDE2602",
            15: "BF000000 BF5DB3D7 3E9E377A BF4F1BBD BF737871 BF167918",
        }
        for r, table in odd_b.CONSTANTS.items():
            self.assertEqual(["%08X" % bits(k.value("s"), "s") for k in table], patterns[r].split(), r)
        # cos(4 pi/5) and -sin(4 pi/5): one unit in the last place above and
        # below the nearest doubles.
        c2, n2 = odd_b.R5_COS[2], odd_b.R5_NSIN[2]
        self.assertEqual(c2.value("d"), math.nextafter(-0.8090169943749475, 0))
        self.assertEqual(n2.value("d"), math.nextafter(-0.5877852522924731, -1))
        for k in (c2, n2):
            with self.assertRaises(ConstantError):
                Constant(k.name, k.literal_d, k.formula, "nearest").check()
        # The tables of 11, 13 and 7 hold the double-angle doubles; three of
        # them are not the nearest doubles.
        for k in (odd_b.R11_COS[3], odd_b.R13_NSIN[1], odd_b.R7_NSIN[3]):
            with self.assertRaises(ConstantError):
                Constant(k.name, k.literal_d, k.formula, "nearest").check()

    def test_zero_and_impulse_at_zero(self):
        for r, direction, form, fmt in self._cases():
            zero = self._run(r, direction, form, [0j] * r, fmt)
            self.assertBits(zero, [(0.0, 0.0)] * r, fmt, (r, direction, form, fmt))
            one = self._run(r, direction, form, [1 + 0j] + [0j] * (r - 1), fmt)
            self.assertBits(one, [(1.0, 0.0)] * r, fmt, (r, direction, form, fmt))

    def test_prime_impulses_reproduce_the_constants(self):
        # A unit impulse at j gives output k = cos + i(-sin) of 2 pi jk/r from
        # the table (the entry of r - m with its sine negated past the half),
        # backward the conjugate; an imaginary impulse the same times i; every
        # zero part +0.
        odd_b = real_radix_nets_odd_b
        tables = {11: (odd_b.R11_COS, odd_b.R11_NSIN), 13: (odd_b.R13_COS, odd_b.R13_NSIN)}
        for r, direction, form, fmt in self._cases():
            if r not in tables:
                continue
            cos, nsin = tables[r]
            for j in range(1, r):
                want = []
                for k in range(r):
                    m = j * k % r
                    if m == 0:
                        want.append((1.0, 0.0))
                        continue
                    c, s = (cos[m].value(fmt), nsin[m].value(fmt)) if 2 * m < r else (
                        cos[r - m].value(fmt), -nsin[r - m].value(fmt))
                    want.append((c, s if direction == "fwd" else -s))
                x = [0j] * r
                x[j] = 1
                self.assertBits(self._run(r, direction, form, x, fmt), want, fmt, (r, direction, form, fmt, j))
                x[j] = 1j
                times_i = [(-b if b != 0 else 0.0, a) for a, b in want]
                self.assertBits(self._run(r, direction, form, x, fmt), times_i, fmt, (r, direction, form, fmt, j, "i"))

    def test_composite_worked_values(self):
        odd_b = real_radix_nets_odd_b
        for r, direction, form, fmt in self._cases():
            conj = (lambda v: v) if direction == "fwd" else (lambda v: [(a, -b if b else 0.0) for a, b in v])
            tag = (r, direction, form, fmt)
            if r == 12:
                # Impulse at 1: every part 0, +-0.5, +-1 or +-sqrt(3)/2.
                h = -odd_b.R3_NSIN.value(fmt)
                want = [(1.0, 0.0), (h, -0.5), (0.5, -h), (0.0, -1.0), (-0.5, -h), (-h, -0.5),
                        (-1.0, 0.0), (-h, 0.5), (-0.5, h), (0.0, 1.0), (0.5, h), (h, 0.5)]
                self.assertBits(self._run(12, direction, form, [0j, 1] + [0j] * 10, fmt), conj(want), fmt, tag)
                ones = self._run(12, direction, form, [1 + 0j] * 12, fmt)
                self.assertBits(ones, [(12.0, 0.0)] + [(0.0, 0.0)] * 11, fmt, tag)
            if r == 14:
                # Impulse at 7: the signs of the 2-point butterflies; at 1: the
                # roots of unity (x1 sits in the odd group).
                got = self._run(14, direction, form, [0j] * 7 + [1] + [0j] * 6, fmt)
                self.assertBits(got, [((-1.0) ** k, 0.0) for k in range(14)], fmt, tag)
                sign = -1 if direction == "fwd" else 1
                got = self._run(14, direction, form, [0j, 1] + [0j] * 12, fmt)
                for k, (a, b) in enumerate(got):
                    z = cmath.exp(sign * 2j * math.pi * k / 14)
                    self.assertLess(abs(complex(a, b) - z), 3e-8, tag + (k,))
                ones = self._run(14, direction, form, [1 + 0j] * 14, fmt)
                self.assertEqual(ones[0], (14.0, 0.0))
                self.assertLess(max(abs(a) + abs(b) for a, b in ones[1:]), 1e-6)
            if r == 15:
                # Impulse at 3 (second member of the first 5-point group) and at
                # 5 (first member of the second group).
                c1, c2 = odd_b.R5_COS[1].value(fmt), odd_b.R5_COS[2].value(fmt)
                s1, s2 = odd_b.R5_NSIN[1].value(fmt), odd_b.R5_NSIN[2].value(fmt)
                by_k = [(1.0, 0.0), (c1, s1), (c2, s2), (c2, -s2), (c1, -s1)]
                want = [by_k[k % 5] for k in range(15)]
                self.assertBits(self._run(15, direction, form, [0j] * 3 + [1] + [0j] * 11, fmt), conj(want), fmt, tag)
                q = odd_b.R3_NSIN.value(fmt)
                by_k = [(1.0, 0.0), (-0.5, q), (-0.5, -q)]
                want = [by_k[k % 3] for k in range(15)]
                self.assertBits(self._run(15, direction, form, [0j] * 5 + [1] + [0j] * 9, fmt), conj(want), fmt, tag)
                # All ones: exact zeros in single precision, where C1 + C2 is
                # exactly -1/2; the doubles leave a residue of 2^-53 per sum.
                ones = self._run(15, direction, form, [1 + 0j] * 15, fmt)
                if fmt == "s":
                    self.assertBits(ones, [(15.0, 0.0)] + [(0.0, 0.0)] * 14, fmt, tag)
                else:
                    self.assertEqual(ones[0], (15.0, 0.0))
                    self.assertLess(max(abs(a) + abs(b) for a, b in ones[1:]), 1e-15, tag)

    def test_alternating_input(self):
        # x_k = (-1)^k: y_(r/2) = r, the rest zero within rounding.
        for r, direction, form, fmt in self._cases():
            if r % 2:
                continue
            got = self._run(r, direction, form, [(-1.0) ** k + 0j for k in range(r)], fmt)
            self.assertEqual(got[r // 2], (float(r), 0.0))
            del got[r // 2]
            self.assertLess(max(abs(a) + abs(b) for a, b in got), 1e-6, (r, direction, form, fmt))

    def test_real_input_and_all_ones(self):
        rng = random.Random(41)
        for r, direction, form, fmt in self._cases():
            tag = (r, direction, form, fmt)
            if r in (11, 13, 15):
                # Real input: y_(r-k) is the conjugate of y_k, bit for bit, y_0
                # real; imaginary input (11, 13): the negated conjugate.
                x = [complex(rng.uniform(-1, 1), 0) for _ in range(r)]
                y = self._run(r, direction, form, x, fmt)
                self.assertEqual(y[0][1], 0.0, tag)
                for k in range(1, r):
                    self.assertEqual(y[r - k], (y[k][0], -y[k][1]), tag + (k,))
                if r != 15:
                    y = self._run(r, direction, form, [z * 1j for z in x], fmt)
                    self.assertEqual(y[0][0], 0.0, tag)
                    for k in range(1, r):
                        self.assertEqual(y[r - k], (-y[k][0], y[k][1]), tag + (k,))
            if r in (11, 13):
                ones = self._run(r, direction, form, [1 + 0j] * r, fmt)
                self.assertEqual(ones[0], (float(r), 0.0))
                self.assertTrue(all(b == 0 for a, b in ones[1:]), tag)
                self.assertLess(max(abs(a) for a, b in ones[1:]), 3e-7 if r == 11 else 1e-6, tag)
        # Not exact zeros: the cosine sums leave residues.
        ones = self._run(13, "fwd", "unfused", [1 + 0j] * 13, "s")
        self.assertTrue(any(a != 0 for a, b in ones[1:]))

    def test_backward_mirrors_forward(self):
        # Where both directions round alike, backward row k is forward row
        # (r - k) mod r bit for bit (the rows listed; the other forms differ
        # in some row): 11 only without fused operations, 12, 13 and 14 but
        # at AVX2, 15 at AVX and AVX2, in rows 0, 3, 6, 9 and 12 at the
        # many-core level (its backward network fuses the 3-point c terms)
        # and, at the server level, in the rows that group 0's a1 and a4
        # reach neither way (columns 1 and 4 of the 3-point stage hold them).
        every = tuple(range(16))
        rows = {
            (11, "unfused"): every, (11, "fma_c"): (0,), (11, "fma_m"): (0,), (11, "fma_s"): (0,),
            (12, "unfused"): every, (12, "fma_c"): (0,), (12, "fma_m"): every, (12, "fma_s"): every,
            (13, "unfused"): every, (13, "fma_c"): (0,), (13, "fma_m"): every, (13, "fma_s"): every,
            (14, "unfused"): every, (14, "fma_c"): (0,), (14, "fma_m"): every, (14, "fma_s"): every,
            (15, "unfused"): every, (15, "fma_c"): every, (15, "fma_m"): (0, 3, 6, 9, 12),
            (15, "fma_s"): (0, 2, 3, 5, 7, 8, 10, 12, 13),
        }
        rng = random.Random(7)
        for (r, form), same in rows.items():
            for fmt in ("d", "s"):
                # Several inputs: where one sum alone rounds differently, one
                # input may round alike in every row.
                differ = set()
                for _ in range(16):
                    x = [complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) for _ in range(r)]
                    fwd = self._run(r, "fwd", form, x, fmt)
                    bwd = self._run(r, "bwd", form, x, fmt)
                    differ |= {k for k in range(r) if bwd[k] != fwd[(r - k) % r]}
                self.assertFalse(set(same) & differ, (r, form, fmt))
                if same != every:
                    self.assertTrue(differ, (r, form, fmt))


class RealRadixSmall(unittest.TestCase):
    """The real batch radix networks of radices 1, 2 and 4."""

    def _run(self, radix, direction, x, fmt):
        from pelx_codegen.families import real_radix_nets as rr
        from pelx_codegen.families.real_radix_nets_small import NETWORKS

        out = {}
        for form in rr.FORMS:
            net = rr.radix_net(radix, direction, form, NETWORKS[radix])
            y = evaluate(net, {"re_in": [z.real for z in x], "im_in": [z.imag for z in x]}, fmt)
            out[form] = [complex(a, b) for a, b in zip(y["re_out"], y["im_out"])]
        # No products: every form holds the same operations and results.
        self.assertEqual(out["unfused"], out["fma_c"])
        self.assertEqual(out["unfused"], out["fma_s"])
        return out["unfused"]

    def test_verify_every_radix(self):
        from pelx_codegen.families import real_radix_nets as rr
        from pelx_codegen.families.real_radix_nets_small import NETWORKS

        self.assertEqual(sorted(NETWORKS), [1, 2, 4])
        for radix, build in NETWORKS.items():
            rr.verify(radix, build)

    def test_worked_values(self):
        for fmt in ("d", "s"):
            q = [1, 1j, -1, -1j]
            self.assertEqual(self._run(4, "fwd", q, fmt), [0, 4, 0, 0])
            self.assertEqual(self._run(4, "bwd", q, fmt), [0, 0, 0, 4])
            ramp = [1, 2, 3, 4]
            self.assertEqual(self._run(4, "fwd", ramp, fmt), [10, -2 + 2j, -2, -2 - 2j])
            self.assertEqual(self._run(4, "bwd", ramp, fmt), [10, -2 - 2j, -2, -2 + 2j])
            self.assertEqual(self._run(2, "fwd", [3 + 1j, 1 - 2j], fmt), [4 - 1j, 2 + 3j])
            self.assertEqual(self._run(2, "bwd", [3 + 1j, 1 - 2j], fmt), [4 - 1j, 2 + 3j])
            self.assertEqual(self._run(1, "fwd", [-0.0 + 2j], fmt), [-0.0 + 2j])

    def test_operation_counts(self):
        from pelx_codegen.families import real_radix_nets as rr
        from pelx_codegen.families.real_radix_nets_small import NETWORKS

        for radix, arith in ((1, 0), (2, 4), (4, 16)):
            for direction in ("fwd", "bwd"):
                net = rr.radix_net(radix, direction, "unfused", NETWORKS[radix])
                ops = [node.op for node in net.nodes]
                self.assertEqual(ops.count("add") + ops.count("sub"), arith)
                self.assertEqual(len(ops), 4 * radix + arith)  # loads, sums, stores only


class RealRadixEmission(unittest.TestCase):
    """The family of the real batch radix networks and its header."""

    def test_header_over_vectors(self):
        from pelx_codegen.families import real_radix

        levels, members = real_radix.families()[real_radix.FAMILY]
        self.assertEqual(levels, (4, 5, 6, 7))
        text = gen_codelets.build_family(real_radix.FAMILY, levels, members)
        self.assertIn("#pragma once", text)
        for radix in real_radix.builders():
            for d, fwd in (("fwd", "true"), ("bwd", "false")):
                self.assertIn("void m1d_real_radix%d_%s_net(const V<T, W>* xr, const V<T, W>* xi, V<T, W>* yr, " % (radix, d), text)
                self.assertIn("struct Net<%d, %s> {" % (radix, fwd), text)
        # Radices 1, 2 and 4 have one network for every level.
        small = [m for m in members if m.n in (1, 2, 4)]
        self.assertNotIn("#if PELX_LEVEL ==", gen_codelets.build_family(real_radix.FAMILY, levels, small))
        self.assertIn("const S t0 = xr[0];", text)
        self.assertIn("yi[3] = ", text)

    def test_forms_by_level_and_fused_forms(self):
        from pelx_codegen.constants import Constant, Formula
        from pelx_codegen.emit_cpp import emit_lane_family
        from pelx_codegen.families.member import Member
        from pelx_codegen.families.real_radix_nets import radix_net

        half = Constant("minus_half", "-0.5", Formula("cos", 1, 3))

        def build(net, x, backward, form):  # y0 = x0 + x1, y1 = x0 - x1 / 2 (not a DFT)
            (a, b), (c, d) = x
            h = net.const(half)
            if form == "unfused":
                y1 = (net.add(a, net.mul(c, h)), net.add(b, net.mul(d, h)))
            else:
                y1 = (net.fma(c, h, a), net.fma(d, h, b))
            return [(net.add(a, c), net.add(b, d)), y1]

        m = Member("m1d_real_radix2_fwd", "split", 2, ("fwd",), False, None, dft=False, lanes=True)
        nets = {(m.name, f): radix_net(2, "fwd", f, build) for f in ("unfused", "fma_c", "fma_s")}
        text = emit_lane_family("probe", (4, 5, 6, 7), [m], nets)
        self.assertIn("#if PELX_LEVEL == 4\n", text)
        self.assertIn("#elif PELX_LEVEL == 5 || PELX_LEVEL == 6 || PELX_LEVEL == 7\n", text)
        self.assertIn("fmadd(t2, t4, t0)", text)
        self.assertIn("S::broadcast(pick<T>(-0.5, -0.5f))", text)

    def test_generator_writes_the_header_and_the_other_sources_stay(self):
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(gen_codelets.main(["gen", d, "m1d_real_radix_nets", "cdl_fw_split_n4"]), 0)
            self.assertEqual(sorted(os.listdir(d)), ["cdl_fw_split_n4.cpp", "m1d_real_radix_nets.h"])


class LevelTable(unittest.TestCase):
    """The levels, their evaluation forms and the families' levels come from
    the build's table of levels, whose facts decide them."""

    def test_facts_of_the_table_give_the_forms_and_families(self):
        from pelx_codegen.families import probe, real_radix
        from pelx_codegen.netlist import forms_of_levels
        from pelx_codegen.vectors import level_facts

        self.assertEqual(levels.codes(), (0, 2, 3, 4, 5, 6, 7))
        self.assertEqual(
            forms_of_levels(),
            {0: "unfused", 2: "unfused", 3: "unfused", 4: "unfused", 5: "fma_c", 6: "fma_s", 7: "fma_s"},
        )
        self.assertEqual({form: real_radix_nets.levels_of_form(form) for form in real_radix_nets.FORMS},
                         {"unfused": (4,), "fma_c": (5,), "fma_m": (6,), "fma_s": (7,)})
        cases = [  # (family, its levels)
            ("cdl_fw_c2c_n1", small.families(), (0, 2, 3, 4, 5, 6, 7)),
            ("cdl_fw_split_n4", small.families(), (0, 2, 3, 4, 5)),
            ("md_sse_codelets", sse_real.families(), (0, 2, 3)),
            (real_radix.FAMILY, real_radix.families(), (4, 5, 6, 7)),
            ("cdl_probe_forms", probe.families(), (0, 2, 3, 4, 5, 6, 7)),
        ]
        for name, families, want in cases:
            self.assertEqual(families[name][0], want, name)
        self.assertEqual([(level_facts(c).lanes("d"), level_facts(c).lanes("s")) for c in (3, 4, 5, 6, 7)],
                         [(2, 4), (4, 8), (4, 8), (8, 16), (8, 16)])

    def test_generator_reads_the_table_it_is_given(self):
        # Level 2 given FMA in a copy of the table: it takes the fused form of
        # AVX2, so the probe members group it with level 5.
        import json

        with open(levels.DEFAULT_TABLE) as f:
            table = json.load(f)
        for row in table["levels"]:
            if row["code"] == 2:
                row["isa"].append("FMA")
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "levels.json")
            with open(path, "w") as f:
                json.dump(table, f)
            try:
                self.assertEqual(gen_codelets.main(["gen", "--levels", path, d, "cdl_probe_forms"]), 0)
            finally:
                levels.use_table(levels.DEFAULT_TABLE)
            with open(os.path.join(d, "cdl_probe_forms.cpp")) as f:
                text = f.read()
        self.assertIn("#if PELX_LEVEL == 0 || PELX_LEVEL == 3 || PELX_LEVEL == 4\n", text)
        self.assertIn("#elif PELX_LEVEL == 2 || PELX_LEVEL == 5\n", text)
        self.assertEqual(levels.level(2).fma, False)

    def test_unknown_level_refused(self):
        with self.assertRaises(NetError):
            check(_net_n2(), 1)


if __name__ == "__main__":
    unittest.main()
