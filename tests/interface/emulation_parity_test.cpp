// The emulated AVX-512 levels against the native ones, bit for bit, through
// the public calls. The test libraries run levels 6 and 7 on hosts without
// AVX-512 by building them with the level-5 instruction sets (512-bit vectors
// as 256-bit pairs, each 512-bit operation as its exact lane-wise equivalent);
// that emulation is only worth its name if it computes exactly what the native
// objects compute. Both libraries are loaded side by side; every shape runs
// forward and backward in each, and the outputs must be the same bytes.
//
// CTest runs this binary once per level the host runs natively (forced with
// QRX_DEBUG_CPU_TYPE); on an AVX-512 host that includes levels 6 and 7, where
// the comparison has teeth. At the other levels both libraries hold the same
// objects, which checks the harness itself.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pelx.h"

namespace {

struct Library {
  void* handle = nullptr;
  decltype(&PelxCreateDescriptor) create = nullptr;
  decltype(&PelxSetValue) set = nullptr;
  decltype(&PelxCommitDescriptor) commit = nullptr;
  decltype(&PelxComputeForward) forward = nullptr;
  decltype(&PelxComputeBackward) backward = nullptr;
  decltype(&PelxFreeDescriptor) release = nullptr;

  explicit Library(const char* path) {
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    create = reinterpret_cast<decltype(create)>(dlsym(handle, "PelxCreateDescriptor"));
    set = reinterpret_cast<decltype(set)>(dlsym(handle, "PelxSetValue"));
    commit = reinterpret_cast<decltype(commit)>(dlsym(handle, "PelxCommitDescriptor"));
    forward = reinterpret_cast<decltype(forward)>(dlsym(handle, "PelxComputeForward"));
    backward = reinterpret_cast<decltype(backward)>(dlsym(handle, "PelxComputeBackward"));
    release = reinterpret_cast<decltype(release)>(dlsym(handle, "PelxFreeDescriptor"));
  }
  bool complete() const { return create && set && commit && forward && backward && release; }
};

Library& native_library() {
  static Library lib(PELX_NATIVE_LIBRARY);
  return lib;
}
Library& emulated_library() {
  static Library lib(PELX_EMULATED_LIBRARY);
  return lib;
}

struct Shape {
  int32_t domain;
  int32_t precision;
  std::vector<int32_t> lengths;
  int32_t batch;
  bool split;  // complex data in split storage
};

std::string name_of(const Shape& s) {
  std::string n = s.domain == PELX_DOMAIN_REAL ? "real" : s.split ? "split" : "complex";
  n += s.precision == PELX_PREC_DOUBLE ? "_d" : "_s";
  for (int32_t l : s.lengths) n += "_" + std::to_string(l);
  if (s.batch > 1) n += "_x" + std::to_string(s.batch);
  return n;
}

// Power-of-two lengths in and out of cache, mixed radices, primes (Bluestein),
// small codelet lengths, several ranks and batches.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = [] {
    std::vector<Shape> v;
    for (int32_t prec : {PELX_PREC_DOUBLE, PELX_PREC_SINGLE}) {
      for (int32_t n : {4, 13, 16, 60, 64, 97, 120, 1000, 1024, 1920, 4096, 65536, 131072})
        v.push_back({PELX_DOMAIN_COMPLEX, prec, {n}, 1, false});
      for (int32_t n : {64, 1000, 4096}) v.push_back({PELX_DOMAIN_COMPLEX, prec, {n}, 1, true});
      v.push_back({PELX_DOMAIN_COMPLEX, prec, {256}, 5, false});
      v.push_back({PELX_DOMAIN_COMPLEX, prec, {16, 12}, 1, false});
      v.push_back({PELX_DOMAIN_COMPLEX, prec, {8, 10, 32}, 2, false});
      for (int32_t n : {2, 15, 64, 81, 1000, 2048, 65536})
        v.push_back({PELX_DOMAIN_REAL, prec, {n}, 1, false});
      v.push_back({PELX_DOMAIN_REAL, prec, {1024}, 3, false});
    }
    return v;
  }();
  return list;
}

// Deterministic data in [-1, 1).
void fill(unsigned char* bytes, int64_t count, bool dbl) {
  uint64_t state = 0x9e3779b97f4a7c15ull;
  for (int64_t i = 0; i < count; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double x = static_cast<double>(state >> 11) / 4503599627370496.0 - 1.0;
    if (dbl) {
      std::memcpy(bytes + 8 * i, &x, 8);
    } else {
      const float f = static_cast<float>(x);
      std::memcpy(bytes + 4 * i, &f, 4);
    }
  }
}

struct Outputs {
  std::vector<unsigned char> forward, backward;
};

// One shape in one library: out of place forward, then backward from the
// forward result. Buffers start zeroed, so bytes a transform does not write
// compare equal too.
void run(Library& lib, const Shape& s, Outputs* out) {
  const bool dbl = s.precision == PELX_PREC_DOUBLE;
  const int64_t elem = dbl ? 8 : 4;
  int64_t n = 1;
  for (int32_t l : s.lengths) n *= l;
  const int64_t rank = static_cast<int64_t>(s.lengths.size());
  const bool real = s.domain == PELX_DOMAIN_REAL;
  // Real: n reals in, n/2 + 1 complex out (rank 1). Complex: n complex each way.
  const int64_t in_reals = real ? n : 2 * n;
  const int64_t out_reals = real ? 2 * (n / 2 + 1) : 2 * n;

  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(rank == 1 ? lib.create(&h, s.precision, s.domain, 1, s.lengths[0])
                      : lib.create(&h, s.precision, s.domain, static_cast<int32_t>(rank), s.lengths.data()),
            PELX_STATUS_OK);
  ASSERT_EQ(lib.set(h, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE), PELX_STATUS_OK);
  if (real) {
    ASSERT_EQ(lib.set(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED), PELX_STATUS_OK);
  }
  if (s.split) {
    ASSERT_EQ(lib.set(h, PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_SPLIT), PELX_STATUS_OK);
  }
  if (s.batch > 1) {
    ASSERT_EQ(lib.set(h, PELX_CFG_BATCH, s.batch), PELX_STATUS_OK);
    ASSERT_EQ(lib.set(h, PELX_CFG_IN_DISTANCE, static_cast<int32_t>(real ? in_reals : n)), PELX_STATUS_OK);
    ASSERT_EQ(lib.set(h, PELX_CFG_OUT_DISTANCE, static_cast<int32_t>(real ? out_reals / 2 : n)),
              PELX_STATUS_OK);
  }
  ASSERT_EQ(lib.commit(h), PELX_STATUS_OK);

  const int64_t in_bytes = in_reals * elem * s.batch, out_bytes = out_reals * elem * s.batch;
  std::vector<unsigned char> input(in_bytes);
  fill(input.data(), in_reals * s.batch, dbl);
  out->forward.assign(out_bytes, 0);
  out->backward.assign(in_bytes, 0);
  if (s.split) {
    // Real parts first, imaginary parts after them.
    const int64_t half_in = in_bytes / 2, half_out = out_bytes / 2;
    ASSERT_EQ(lib.forward(h, input.data(), input.data() + half_in, out->forward.data(),
                          out->forward.data() + half_out),
              PELX_STATUS_OK);
    ASSERT_EQ(lib.backward(h, out->forward.data(), out->forward.data() + half_out, out->backward.data(),
                           out->backward.data() + half_in),
              PELX_STATUS_OK);
  } else {
    ASSERT_EQ(lib.forward(h, input.data(), out->forward.data()), PELX_STATUS_OK);
    if (real && s.batch > 1) {
      // The distances name the input and output of each call: backward, the
      // complex side is the input.
      ASSERT_EQ(lib.set(h, PELX_CFG_IN_DISTANCE, static_cast<int32_t>(out_reals / 2)), PELX_STATUS_OK);
      ASSERT_EQ(lib.set(h, PELX_CFG_OUT_DISTANCE, static_cast<int32_t>(in_reals)), PELX_STATUS_OK);
      ASSERT_EQ(lib.commit(h), PELX_STATUS_OK);
    }
    ASSERT_EQ(lib.backward(h, out->forward.data(), out->backward.data()), PELX_STATUS_OK);
  }
  ASSERT_EQ(lib.release(&h), PELX_STATUS_OK);
}

class EmulationParity : public ::testing::TestWithParam<Shape> {};

TEST_P(EmulationParity, SameBytesAsTheNativeBuild) {
  Library& native = native_library();
  Library& emulated = emulated_library();
  ASSERT_TRUE(native.complete()) << PELX_NATIVE_LIBRARY << ": " << dlerror();
  ASSERT_TRUE(emulated.complete()) << PELX_EMULATED_LIBRARY << ": " << dlerror();
  Outputs a, b;
  ASSERT_NO_FATAL_FAILURE(run(native, GetParam(), &a));
  ASSERT_NO_FATAL_FAILURE(run(emulated, GetParam(), &b));
  EXPECT_TRUE(a.forward == b.forward) << "forward results differ";
  EXPECT_TRUE(a.backward == b.backward) << "backward results differ";
}

INSTANTIATE_TEST_SUITE_P(Shapes, EmulationParity, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) { return name_of(info.param); });

}  // namespace
