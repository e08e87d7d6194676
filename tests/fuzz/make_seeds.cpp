// Writes the seed inputs of the fuzzing corpus (tests/fuzz/corpus), each the
// call sequence of a case of the interface tests:
//   pelx_fuzz_seeds <directory>
// Inputs the fuzzer found are added to the corpus beside them by hand.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pelx.h"
#include "tests/fuzz/call_sequence.h"

namespace {

using pelx::fuzz::Form;
using pelx::fuzz::Script;
constexpr Form kGeneral = pelx::fuzz::kFormGeneral;

// Forward then backward, in place or out of place.
Script& round_trip(Script& s, int slot = 0) {
  return s.commit(slot).compute(slot, true).compute(slot, false);
}

std::vector<std::pair<std::string, Script>> seeds() {
  std::vector<std::pair<std::string, Script>> v;
  auto add = [&](const std::string& name) -> Script& { return v.emplace_back(name, Script()).second; };

  // The README's first transform: complex double 64 in place, backward scaled.
  round_trip(add("complex_1d_in_place")
                 .create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, {64})
                 .set_scale(0, false, 1.0 / 64));
  // Every create form, precision and domain; odd and prime lengths.
  round_trip(add("create_d_1d_real").create(0, pelx::fuzz::kFormD1d, 0, PELX_DOMAIN_REAL, 1, {100}));
  round_trip(add("create_s_1d_complex").create(0, pelx::fuzz::kFormS1d, 0, PELX_DOMAIN_COMPLEX, 1, {1009}));
  round_trip(add("create_d_md_real")
                 .create(0, pelx::fuzz::kFormDmd, 0, PELX_DOMAIN_REAL, 3, {4, 6, 8})
                 .set(0, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED));
  round_trip(add("create_s_md_complex").create(0, pelx::fuzz::kFormSmd, 0, PELX_DOMAIN_COMPLEX, 2, {7, 9}));
  round_trip(add("complex_7d_single")
                 .create(0, kGeneral, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, 7, {2, 1, 3, 2, 1, 2, 5}));
  // Refused creates: rank 0 and 8, lengths 0 and negative, a product beyond 64
  // bits, a null handle address, unknown precision and domain.
  add("create_refusals")
      .create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 0, {})
      .create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 8, {2, 2, 2, 2, 2, 2, 2, 2})
      .create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 2, {0, 8})
      .create(0, kGeneral, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, {-1})
      .create(0, kGeneral, 34, PELX_DOMAIN_COMPLEX, 1, {8})
      .create(0, kGeneral, PELX_PREC_DOUBLE, 99, 1, {8})
      .create(0, pelx::fuzz::kFormD1d, 0, PELX_DOMAIN_COMPLEX, 1, {0})
      .create(0, static_cast<Form>(0x80), PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, {8})
      .create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, {65536, 65536, 65536})
      .commit(0)
      .get(0, PELX_CFG_IN_STRIDES)
      .compute(0, true);
  // The defaults and every parameter read back; the version without a
  // descriptor.
  {
    Script& s =
        add("config_defaults").create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, {5, 7, 9});
    for (int32_t p = 0; p <= 29; ++p) s.get(0, p);
    s.get(0, PELX_CFG_PLACEMENT, true).get(1, PELX_CFG_VERSION).get(1, PELX_CFG_VERSION, true);
  }
  // Sets accepted and refused, each followed by a commit attempt.
  {
    Script& s = add("config_sets").create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, {5, 7, 9});
    const std::pair<int32_t, int32_t> sets[] = {{PELX_CFG_DOMAIN, PELX_DOMAIN_REAL},
                                                {PELX_CFG_BATCH, 10},
                                                {PELX_CFG_BATCH, 0},
                                                {PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_SPLIT},
                                                {PELX_CFG_COMPLEX_LAYOUT, 43},
                                                {PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_INTERLEAVED},
                                                {PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE},
                                                {PELX_CFG_PLACEMENT, 45},
                                                {PELX_CFG_IN_DISTANCE, 315},
                                                {PELX_CFG_OUT_DISTANCE, -7},
                                                {PELX_CFG_ORDERING, PELX_ORDER_SCRAMBLED_BWD},
                                                {PELX_CFG_PACKED_FORMAT, PELX_PACKED_PERM},
                                                {PELX_CFG_THREAD_LIMIT, 4},
                                                {PELX_CFG_DESTROY_INPUT, PELX_POLICY_ALLOW},
                                                {PELX_CFG_COMMIT_STATE, PELX_STATE_COMMITTED},
                                                {1000, 0},
                                                {-1, 0},
                                                {PELX_CFG_BATCH, 1}};
    for (const auto& [p, value] : sets) s.set(0, p, value).get(0, p).commit(0);
    s.compute(0, true).set_name(0, "twelve_chars").get(0, PELX_CFG_NAME).set_name(0, nullptr);
    s.set_scale(0, true, NAN).get(0, PELX_CFG_FWD_SCALE).set_scale(0, false, 0.5).commit(0).compute(0, false);
  }
  // Strides and an offset in the caller's order; null strides.
  {
    Script& s =
        add("strides_round_trip").create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, {5, 7, 9});
    s.set_strides(0, true, {5, 200, 20, 2}).get(0, PELX_CFG_IN_STRIDES).set_strides(0, true, {});
    s.set(0, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE).set_strides(0, false, {3, 63, 9, 1});
    round_trip(s);
  }
  // A batch through the 1-D form; distance and count changed, then recommitted.
  {
    Script& s = add("batch_recommit").create(0, pelx::fuzz::kFormD1d, 0, PELX_DOMAIN_COMPLEX, 1, {64});
    s.set(0, PELX_CFG_BATCH, 10).set(0, PELX_CFG_IN_DISTANCE, 64).set(0, PELX_CFG_OUT_DISTANCE, 64);
    round_trip(s).set(0, PELX_CFG_IN_DISTANCE, 65).set(0, PELX_CFG_OUT_DISTANCE, 65).compute(0, true);
    round_trip(s).set(0, PELX_CFG_BATCH, 3).commit(0).compute(0, false);
  }
  // Split storage, in and out of place.
  {
    Script& s = add("split_complex").create(0, kGeneral, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, 1, {96});
    round_trip(s.set(0, PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_SPLIT));
    round_trip(s.set(0, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE));
  }
  // Real data in conjugate-even storage: separate arrays, the standard
  // in-place layout, a batch side by side (distance 1).
  {
    Script& s = add("real_ce_layouts").create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 2, {3, 8});
    s.set(0, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED).set(0, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
    s.set_strides(0, true, {0, 8, 1}).set_strides(0, false, {0, 5, 1});
    s.commit(0).compute(0, true);
    s.set_strides(0, true, {0, 5, 1}).set_strides(0, false, {0, 8, 1}).commit(0).compute(0, false);
    s.set(0, PELX_CFG_PLACEMENT, PELX_PLACE_INPLACE).set_strides(0, true, {0, 10, 1});
    s.set_strides(0, false, {0, 5, 1}).commit(0).compute(0, true);
    Script& t = add("real_ce_side_by_side").create(1, kGeneral, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, {7});
    t.set(1, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED).set(1, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
    t.set(1, PELX_CFG_BATCH, 3).set(1, PELX_CFG_IN_DISTANCE, 1).set(1, PELX_CFG_OUT_DISTANCE, 1);
    t.set_strides(1, true, {0, 3}).set_strides(1, false, {0, 3}).commit(1).compute(1, true);
  }
  // The packed storages, rank 1 and 2, first stride 3, a batch side by side.
  for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM}) {
    const std::string f = std::to_string(format);
    round_trip(add("real_packed_" + f)
                   .create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 1, {33})
                   .set(0, PELX_CFG_PACKED_FORMAT, format));
    Script& s =
        add("real_packed_strided_" + f).create(0, kGeneral, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, {8});
    const int32_t m = format == PELX_PACKED_CCS ? 10 : 8;
    s.set(0, PELX_CFG_PACKED_FORMAT, format).set(0, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
    s.set(0, PELX_CFG_BATCH, 5).set(0, PELX_CFG_IN_DISTANCE, 1).set(0, PELX_CFG_OUT_DISTANCE, 1);
    s.set_strides(0, true, {0, 15}).set_strides(0, false, {0, 15}).commit(0).compute(0, true);
    s.set_strides(0, true, {0, 3}).set_strides(0, false, {0, 3}).set(0, PELX_CFG_IN_DISTANCE, 3 * m);
    s.set(0, PELX_CFG_OUT_DISTANCE, 3 * 8 + 1).commit(0).compute(0, false);
    round_trip(add("real_packed_2d_" + f)
                   .create(1, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 2, {5, 8})
                   .set(1, PELX_CFG_PACKED_FORMAT, format),
               1);
  }
  // Two descriptors side by side; one freed and used after its free.
  {
    Script& s =
        add("two_descriptors").create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 2, {16, 16});
    s.create(1, kGeneral, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, {1000}).commit(0).commit(1);
    s.compute(0, true).compute(1, true).free(1).compute(1, true).commit(1).get(1, PELX_CFG_BATCH).free(1);
    s.compute(0, false).set(0, PELX_CFG_BATCH, 2).compute(0, false).commit(0).compute(0, false);
  }
  // Lengths with their own methods: 96, 168, powers of two up to 4096,
  // 2187 = 3^7 real.
  for (int32_t n : {96, 168, 2048, 4096}) {
    round_trip(add("complex_1d_" + std::to_string(n))
                   .create(0, kGeneral, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, 1, {n}));
  }
  round_trip(add("real_1d_2187")
                 .create(0, kGeneral, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 1, {2187})
                 .set(0, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED)
                 .set(0, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE));
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
    return 2;
  }
  for (const auto& [name, script] : seeds()) {
    std::ofstream out(std::string(argv[1]) + "/seed_" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(script.bytes().data()),
              static_cast<std::streamsize>(script.bytes().size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
