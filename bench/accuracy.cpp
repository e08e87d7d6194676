// Accuracy of pelx beside FFTW: the rms relative error of forward and
// backward transforms against a long-double reference (FFTW's long-double
// build), for the shapes below, at the processor level pelx runs at
// (QRX_DEBUG_CPU_TYPE chooses it, as for every pelx program).
//
//   error = sqrt(sum |out - ref|^2 / sum |ref|^2)
//
// over every output of a shape, summed over a few random inputs for the
// short shapes. Forward: the input's forward transform; backward: the
// backward transform of a random complex input, or for real shapes of the
// half spectrum of a random real signal (rounded to the precision under
// test, so that it is Hermitian exactly). Neither direction is scaled.
// Inputs are multiples of 2^-23 in [-1, 1), exact in every precision.
//
// The peer is the full-ISA FFTW when the program was built with one
// (scripts/fftw-full; --full-peer-module=PATH names another module),
// otherwise Debian's FFTW, linked in; planned with FFTW_ESTIMATE, or
// FFTW_MEASURE with --measure. The table gives both directions for each and
// the ratio pelx/FFTW; the last line names the largest ratio. A program
// that prints a table, not a test: nothing is asserted.
//
//   pelx_accuracy [--measure] [--full-peer-module=PATH] [--filter=TEXT]
//
// --filter keeps the shapes whose name contains TEXT.
#include <fftw3.h>
#include <pelx.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fftw_peer.h"
#include "fftw_peer_load.h"

extern "C" const PelxFftwPeer* pelx_fftw_peer_debian(void);

namespace {

using cld = std::complex<long double>;

struct Shape {
  std::string name;
  bool real;
  bool single;
  int32_t n;
};

// Reproducible values in [-1, 1), multiples of 2^-23.
struct Draw {
  uint64_t state;
  long double next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<long double>(static_cast<int64_t>(state >> 40) - (int64_t{1} << 23)) / (1 << 23);
  }
};

// The long-double reference: n complex values forward (sign -1) or backward,
// or real to half spectrum and back.
void reference_c2c(int32_t n, std::vector<cld>& in, std::vector<cld>& out, int sign) {
  fftwl_plan p = fftwl_plan_dft_1d(n, reinterpret_cast<fftwl_complex*>(in.data()),
                                   reinterpret_cast<fftwl_complex*>(out.data()), sign, FFTW_ESTIMATE);
  fftwl_execute(p);
  fftwl_destroy_plan(p);
}
void reference_r2c(int32_t n, std::vector<long double>& in, std::vector<cld>& out) {
  fftwl_plan p =
      fftwl_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftwl_complex*>(out.data()), FFTW_ESTIMATE);
  fftwl_execute(p);
  fftwl_destroy_plan(p);
}
void reference_c2r(int32_t n, std::vector<cld> in, std::vector<long double>& out) {
  fftwl_plan p =
      fftwl_plan_dft_c2r_1d(n, reinterpret_cast<fftwl_complex*>(in.data()), out.data(), FFTW_ESTIMATE);
  fftwl_execute(p);
  fftwl_destroy_plan(p);
}

// Sums of squared differences and squared reference values.
struct Sums {
  long double diff = 0, ref = 0;
  double rms() const { return ref > 0 ? static_cast<double>(std::sqrt(diff / ref)) : 0.0; }
};
template <class T>
void add(Sums& s, const T* got, const long double* ref, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    const long double d = static_cast<long double>(got[i]) - ref[i];
    s.diff += d * d;
    s.ref += ref[i] * ref[i];
  }
}

// One transform to measure: `in` holds the input in the precision under
// test (reals), `out` receives the result; false when it cannot run.
struct Runner {
  virtual ~Runner() = default;
  virtual bool run(bool forward, void* in, void* out) = 0;
};

struct PelxRunner : Runner {
  const Shape& s;
  explicit PelxRunner(const Shape& shape) : s(shape) {}
  bool run(bool forward, void* in, void* out) override {
    PelxDescriptorHandle h = nullptr;
    const int32_t precision = s.single ? PELX_PREC_SINGLE : PELX_PREC_DOUBLE;
    bool ok = PelxCreateDescriptor(&h, precision, s.real ? PELX_DOMAIN_REAL : PELX_DOMAIN_COMPLEX, 1, s.n) ==
              PELX_STATUS_OK;
    ok = ok && PelxSetValue(h, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE) == PELX_STATUS_OK;
    if (s.real) ok = ok && PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED) == PELX_STATUS_OK;
    ok = ok && PelxCommitDescriptor(h) == PELX_STATUS_OK;
    ok = ok && (forward ? PelxComputeForward(h, in, out) : PelxComputeBackward(h, in, out)) == PELX_STATUS_OK;
    PelxFreeDescriptor(&h);
    return ok;
  }
};

struct FftwRunner : Runner {
  const Shape& s;
  const PelxFftwPeer& peer;
  unsigned flags;
  FftwRunner(const Shape& shape, const PelxFftwPeer& p, unsigned f) : s(shape), peer(p), flags(f) {}
  bool run(bool forward, void* in, void* out) override {
    // The planner may write the arrays: the input is copied aside first.
    const size_t in_bytes = (s.real && forward ? s.n
                             : s.real          ? 2 * (s.n / 2 + 1)
                                               : 2 * int64_t{s.n}) *
                            (s.single ? 4 : 8);
    std::vector<unsigned char> saved(static_cast<const unsigned char*>(in),
                                     static_cast<const unsigned char*>(in) + in_bytes);
    void* plan = nullptr;
    if (s.real) {
      plan = forward ? peer.plan(1, 0, s.single, 1, &s.n, 1, in, out, 0, 0, 1, flags)
                     : peer.plan_c2r(s.single, 1, &s.n, in, out, flags);
    } else {
      plan = forward ? peer.plan(0, 0, s.single, 1, &s.n, 1, in, out, 0, 0, 1, flags)
                     : peer.plan_backward(s.single, 1, &s.n, in, out, flags);
    }
    if (plan == nullptr) return false;
    std::memcpy(in, saved.data(), in_bytes);
    peer.execute(plan);
    peer.destroy(plan);
    return true;
  }
};

// The rms relative error of one direction of `runner` on `trials` inputs.
template <class T>
double measure(const Shape& s, Runner& runner, bool forward, int trials) {
  const int64_t n = s.n, half = n / 2 + 1;
  Sums sums;
  for (int t = 0; t < trials; ++t) {
    Draw draw{0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(t + 1) + static_cast<uint64_t>(n)};
    std::vector<T> in, out;
    std::vector<long double> ref;
    if (!s.real) {
      std::vector<cld> x(n), y(n);
      in.resize(2 * n);
      for (int64_t i = 0; i < n; ++i) {
        x[i] = {draw.next(), draw.next()};
        in[2 * i] = static_cast<T>(x[i].real());
        in[2 * i + 1] = static_cast<T>(x[i].imag());
      }
      reference_c2c(s.n, x, y, forward ? FFTW_FORWARD : FFTW_BACKWARD);
      for (const cld& v : y) {
        ref.push_back(v.real());
        ref.push_back(v.imag());
      }
      out.resize(2 * n);
    } else {
      std::vector<long double> x(n);
      for (auto& v : x) v = draw.next();
      std::vector<cld> spectrum(half);
      reference_r2c(s.n, x, spectrum);
      if (forward) {
        in.assign(x.begin(), x.end());
        for (const cld& v : spectrum) {
          ref.push_back(v.real());
          ref.push_back(v.imag());
        }
        out.resize(2 * half);
      } else {
        // The half spectrum rounded to T is the input; its imaginary parts
        // at 0 (and n/2) are exactly 0.
        in.resize(2 * half);
        for (int64_t k = 0; k < half; ++k) {
          in[2 * k] = static_cast<T>(spectrum[k].real());
          in[2 * k + 1] = static_cast<T>(spectrum[k].imag());
          spectrum[k] = {in[2 * k], in[2 * k + 1]};
        }
        ref.resize(n);
        reference_c2r(s.n, spectrum, ref);
        out.resize(n);
      }
    }
    if (!runner.run(forward, in.data(), out.data())) return NAN;
    add(sums, out.data(), ref.data(), static_cast<int64_t>(ref.size()));
  }
  return sums.rms();
}

std::vector<Shape> shapes() {
  std::vector<Shape> v;
  for (int32_t n : {1024, 65536, 1000, 1155, 4913, 100000, 1000003, 1 << 21, 1 << 22, 3 << 20})
    v.push_back({"c2c.double/" + std::to_string(n), false, false, n});
  for (int32_t n : {1155, 100000}) v.push_back({"r2c.double/" + std::to_string(n), true, false, n});
  for (int32_t n : {1000, 100000}) v.push_back({"c2c.single/" + std::to_string(n), false, true, n});
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned flags = FFTW_ESTIMATE;
  const char* module = kFullPeerModule;
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--measure") == 0) {
      flags = FFTW_MEASURE;
    } else if (std::strncmp(argv[i], "--full-peer-module=", 19) == 0) {
      module = argv[i] + 19;
    } else if (std::strncmp(argv[i], "--filter=", 9) == 0) {
      filter = argv[i] + 9;
    } else {
      std::fprintf(stderr, "usage: pelx_accuracy [--measure] [--full-peer-module=PATH] [--filter=TEXT]\n");
      return 2;
    }
  }
  std::string why;
  const PelxFftwPeer* peer = load_full_peer(module, why);
  const char* peer_name = "fftw-full";
  if (peer == nullptr) {
    std::fprintf(stderr, "no full-ISA FFTW peer (%s); Debian's FFTW instead\n", why.c_str());
    peer = pelx_fftw_peer_debian();
    peer_name = "fftw-debian";
  }
  const char* level = std::getenv("QRX_DEBUG_CPU_TYPE");
  std::printf("rms relative error, pelx (QRX_DEBUG_CPU_TYPE=%s) beside %s (%s, %s)\n",
              level ? level : "unset", peer_name, peer->version,
              flags == FFTW_MEASURE ? "FFTW_MEASURE" : "FFTW_ESTIMATE");
  std::printf("%-20s %10s %10s %10s %10s %7s %7s\n", "shape", "pelx fwd", "pelx bwd", "fftw fwd", "fftw bwd",
              "fwd x", "bwd x");
  double worst = 0;
  std::string worst_shape;
  for (const Shape& s : shapes()) {
    if (!filter.empty() && s.name.find(filter) == std::string::npos) continue;
    const int trials = s.n >= 65536 ? 1 : static_cast<int>(65536 / s.n < 16 ? 65536 / s.n : 16);
    PelxRunner pelx(s);
    FftwRunner fftw(s, *peer, flags);
    double e[4];
    for (int k = 0; k < 4; ++k) {
      Runner& r = k < 2 ? static_cast<Runner&>(pelx) : fftw;
      const bool forward = k % 2 == 0;
      e[k] = s.single ? measure<float>(s, r, forward, trials) : measure<double>(s, r, forward, trials);
    }
    const double fwd_ratio = e[0] / e[2], bwd_ratio = e[1] / e[3];
    std::printf("%-20s %10.3e %10.3e %10.3e %10.3e %7.2f %7.2f\n", s.name.c_str(), e[0], e[1], e[2], e[3],
                fwd_ratio, bwd_ratio);
    std::fflush(stdout);
    for (double r : {fwd_ratio, bwd_ratio}) {
      if (!(r <= worst)) {
        worst = r;
        worst_shape = s.name;
      }
    }
  }
  std::printf("largest ratio pelx/FFTW: %.2f (%s)\n", worst, worst_shape.c_str());
  return 0;
}
