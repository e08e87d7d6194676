#include "tests/support/reference_dft.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

namespace pelx::test {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr int kMaxRank = 7;
// Guard against size overflow; no test needs anywhere near this many points.
constexpr int64_t kMaxPoints = int64_t{1} << 40;

void check_arguments(const std::vector<int64_t>& lengths, int sign) {
  if (lengths.empty() || lengths.size() > static_cast<size_t>(kMaxRank))
    throw std::invalid_argument("reference_dft: rank must be 1.." + std::to_string(kMaxRank) + ", got " +
                                std::to_string(lengths.size()));
  if (sign != -1 && sign != 1)
    throw std::invalid_argument("reference_dft: sign must be -1 or +1, got " + std::to_string(sign));
  int64_t total = 1;
  for (int64_t n : lengths) {
    if (n < 1) throw std::invalid_argument("reference_dft: length " + std::to_string(n) + " < 1");
    if (n > kMaxPoints / total) throw std::invalid_argument("reference_dft: too many points");
    total *= n;
  }
}

// exp(sign * 2*pi*i * m/n) for 0 <= m < n.
//
// The angle is reduced with integer arithmetic so that the trigonometric
// functions only ever see an argument in [0, pi/4]: with 4m = q*n + r the
// angle is (pi/2)*(q + r/n), i.e. q exact quarter turns plus a remainder,
// and the remainder is folded about pi/4. Quarter, half and full turns come
// out exact (0 and +-1), and the table has the symmetries of the true roots.
cld unit_root(int64_t m, int64_t n, int sign) {
  const int64_t q = (4 * m) / n;
  const int64_t r = 4 * m - q * n;
  const long double half_pi = kPi / 2;
  long double c, s;  // cos and sin of (pi/2) * r/n, an angle in [0, pi/2)
  if (2 * r <= n) {
    const long double t = half_pi * static_cast<long double>(r) / static_cast<long double>(n);
    c = std::cos(t);
    s = std::sin(t);
  } else {
    const long double t = half_pi * static_cast<long double>(n - r) / static_cast<long double>(n);
    c = std::sin(t);
    s = std::cos(t);
  }
  long double re, im;
  switch (q & 3) {  // multiply c + i*s by i^q
    case 0:
      re = c;
      im = s;
      break;
    case 1:
      re = -s;
      im = c;
      break;
    case 2:
      re = -c;
      im = -s;
      break;
    default:
      re = s;
      im = -c;
      break;
  }
  return {re, sign > 0 ? im : -im};
}

// Direct O(n^2) DFT along one axis of a row-major array, in place.
void naive_axis(cld* data, const std::vector<int64_t>& lengths, size_t axis, int sign) {
  const int64_t n = lengths[axis];
  if (n == 1) return;
  int64_t stride = 1;
  for (size_t d = axis + 1; d < lengths.size(); ++d) stride *= lengths[d];
  int64_t outer = 1;
  for (size_t d = 0; d < axis; ++d) outer *= lengths[d];

  std::vector<cld> w(static_cast<size_t>(n));
  for (int64_t m = 0; m < n; ++m) w[static_cast<size_t>(m)] = unit_root(m, n, sign);

  std::vector<cld> line(static_cast<size_t>(n)), result(static_cast<size_t>(n));
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t s = 0; s < stride; ++s) {
      cld* base = data + o * n * stride + s;
      for (int64_t j = 0; j < n; ++j) line[static_cast<size_t>(j)] = base[j * stride];
      for (int64_t k = 0; k < n; ++k) {
        // Accumulate in plain real arithmetic: same result as the
        // complex operators here, without their inf/nan recovery path.
        long double acc_re = 0, acc_im = 0;
        int64_t m = 0;  // j*k mod n, kept exact in integers
        for (int64_t j = 0; j < n; ++j) {
          const cld a = line[static_cast<size_t>(j)];
          const cld t = w[static_cast<size_t>(m)];
          acc_re += a.real() * t.real() - a.imag() * t.imag();
          acc_im += a.real() * t.imag() + a.imag() * t.real();
          m += k;
          if (m >= n) m -= n;
        }
        result[static_cast<size_t>(k)] = {acc_re, acc_im};
      }
      for (int64_t k = 0; k < n; ++k) base[k * stride] = result[static_cast<size_t>(k)];
    }
  }
}

void naive_dft(const std::vector<int64_t>& lengths, const cld* in, cld* out, int sign) {
  const int64_t total = total_points(lengths);
  if (in != out) std::copy_n(in, total, out);
  for (size_t axis = 0; axis < lengths.size(); ++axis) naive_axis(out, lengths, axis, sign);
}

// FFTW's planner is not thread-safe (fftwl_execute is), so plan creation and
// destruction are serialised.
std::mutex& fftw_planner_mutex() {
  static std::mutex m;
  return m;
}

void fftw_dft(const std::vector<int64_t>& lengths, const cld* in, cld* out, int sign) {
  const int64_t total = total_points(lengths);
  std::vector<int> dims;
  for (int64_t n : lengths) {
    if (n > INT_MAX) throw std::invalid_argument("reference_dft: length too large for FFTW");
    dims.push_back(static_cast<int>(n));
  }
  // Transform from a private copy of the input: keeps `in` untouched and
  // makes in == out work. std::complex<long double> has the layout of
  // fftwl_complex (long double[2]).
  std::vector<cld> src(in, in + total);
  auto* fin = reinterpret_cast<fftwl_complex*>(src.data());
  auto* fout = reinterpret_cast<fftwl_complex*>(out);
  fftwl_plan plan;
  {
    std::lock_guard<std::mutex> lock(fftw_planner_mutex());
    // FFTW_FORWARD is -1 and FFTW_BACKWARD +1, the same as our sign.
    // FFTW_ESTIMATE does not touch the arrays while planning.
    plan = fftwl_plan_dft(static_cast<int>(dims.size()), dims.data(), fin, fout, sign, FFTW_ESTIMATE);
  }
  if (plan == nullptr) throw std::runtime_error("reference_dft: FFTW could not create a plan");
  fftwl_execute(plan);
  std::lock_guard<std::mutex> lock(fftw_planner_mutex());
  fftwl_destroy_plan(plan);
}

uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Uniform in [-1, 1) on a grid of 2^-23: 24 random bits, exact in float.
long double next_uniform(uint64_t& state) {
  const uint64_t k = splitmix64(state) >> 40;
  return static_cast<long double>(k) * 0x1p-23L - 1.0L;
}

}  // namespace

int64_t total_points(const std::vector<int64_t>& lengths) {
  check_arguments(lengths, -1);
  int64_t total = 1;
  for (int64_t n : lengths) total *= n;
  return total;
}

void reference_dft(const std::vector<int64_t>& lengths, const cld* in, cld* out, int sign, RefMethod method) {
  check_arguments(lengths, sign);
  if (method == RefMethod::automatic) {
    const bool all_short =
        std::all_of(lengths.begin(), lengths.end(), [](int64_t n) { return n <= naive_max_length; });
    method = all_short ? RefMethod::naive : RefMethod::fftw;
  }
  if (method == RefMethod::naive)
    naive_dft(lengths, in, out, sign);
  else
    fftw_dft(lengths, in, out, sign);
}

void reference_dft_1d(int64_t n, const cld* in, cld* out, int sign, RefMethod method) {
  reference_dft(std::vector<int64_t>{n}, in, out, sign, method);
}

std::vector<cld> reference_dft(const std::vector<int64_t>& lengths, const std::vector<cld>& in, int sign) {
  const int64_t total = total_points(lengths);
  if (static_cast<int64_t>(in.size()) != total)
    throw std::invalid_argument("reference_dft: input has " + std::to_string(in.size()) +
                                " values, the lengths need " + std::to_string(total));
  std::vector<cld> out(in.size());
  reference_dft(lengths, in.data(), out.data(), sign);
  return out;
}

void reference_real_forward(const std::vector<int64_t>& lengths, const long double* in, cld* out_full) {
  const int64_t total = total_points(lengths);
  std::vector<cld> promoted(in, in + total);
  reference_dft(lengths, promoted.data(), out_full, -1);
}

std::vector<cld> random_complex(size_t n, uint64_t seed) {
  std::vector<cld> v(n);
  uint64_t state = seed;
  for (cld& x : v) {
    const long double re = next_uniform(state);
    const long double im = next_uniform(state);
    x = {re, im};
  }
  return v;
}

std::vector<long double> random_real(size_t n, uint64_t seed) {
  std::vector<long double> v(n);
  uint64_t state = seed;
  for (long double& x : v) x = next_uniform(state);
  return v;
}

}  // namespace pelx::test
