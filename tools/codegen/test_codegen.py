#!/usr/bin/env python3
"""Unit tests of the kernel generator toolkit (run by CTest)."""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_codelets  # noqa: E402
from pelx_codegen.constants import Constant, ConstantError, Formula  # noqa: E402
from pelx_codegen.dft_check import self_check  # noqa: E402
from pelx_codegen.families import small, sse_real  # noqa: E402
from pelx_codegen.frames import complex_element, make_net, store_complex  # noqa: E402
from pelx_codegen.netlist import LEVELS, NetError, check, evaluate  # noqa: E402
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
        for level in LEVELS:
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


if __name__ == "__main__":
    unittest.main()
