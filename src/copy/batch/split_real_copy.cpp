// The split-complex copies (every level) and the real-data copies (AVX2 and
// the AVX-512 levels), on the copy engine of strided_copy.h.
#include <cstdint>

#include "src/copy/batch/strided_copy.h"
#include "src/copy/copy_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Real parts, then imaginary parts: the same copy of R-byte reals twice.
template <bool Gather, class R>
void split_copy(int64_t n, int64_t count, const R* buf_re, const R* buf_im, int64_t buf_dist,
                const R* data_re, const R* data_im, int64_t stride, int64_t dist) {
  constexpr int kB = sizeof(R);
  copy_detail::copy_vectors<Gather, kB, kB>(n, count, const_cast<R*>(buf_re), buf_dist, data_re, stride,
                                            dist);
  copy_detail::copy_vectors<Gather, kB, kB>(n, count, const_cast<R*>(buf_im), buf_dist, data_im, stride,
                                            dist);
}

}  // namespace

void copy_split_gather_d(int64_t n, int64_t count, double* buf_re, double* buf_im, int64_t buf_dist,
                         const double* data_re, const double* data_im, int64_t stride, int64_t dist) {
  split_copy<true>(n, count, buf_re, buf_im, buf_dist, data_re, data_im, stride, dist);
}
void copy_split_scatter_d(int64_t n, int64_t count, const double* buf_re, const double* buf_im,
                          int64_t buf_dist, double* data_re, double* data_im, int64_t stride, int64_t dist) {
  split_copy<false>(n, count, buf_re, buf_im, buf_dist, data_re, data_im, stride, dist);
}
void copy_split_gather_s(int64_t n, int64_t count, float* buf_re, float* buf_im, int64_t buf_dist,
                         const float* data_re, const float* data_im, int64_t stride, int64_t dist) {
  split_copy<true>(n, count, buf_re, buf_im, buf_dist, data_re, data_im, stride, dist);
}
void copy_split_scatter_s(int64_t n, int64_t count, const float* buf_re, const float* buf_im,
                          int64_t buf_dist, float* data_re, float* data_im, int64_t stride, int64_t dist) {
  split_copy<false>(n, count, buf_re, buf_im, buf_dist, data_re, data_im, stride, dist);
}

#if PELX_HAS_AVX2
// A complex double off the 16-byte grid moves alone as two 8-byte halves.
void copy_real_gather_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance, const double* src,
                        int64_t stride, int64_t distance) {
  copy_detail::copy_vectors<true, 16, 8, true>(n, count, buffer, buffer_distance, src, stride, distance);
}
void copy_real_scatter_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance, double* dst,
                         int64_t stride, int64_t distance) {
  copy_detail::copy_vectors<false, 16, 8, true>(n, count, const_cast<double*>(buffer), buffer_distance, dst,
                                                stride, distance);
}
void copy_real_gather_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance, const float* src,
                        int64_t stride, int64_t distance) {
  copy_detail::copy_vectors<true, 8, 4>(n, count, buffer, buffer_distance, src, stride, distance);
}
void copy_real_scatter_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance, float* dst,
                         int64_t stride, int64_t distance) {
  copy_detail::copy_vectors<false, 8, 4>(n, count, const_cast<float*>(buffer), buffer_distance, dst, stride,
                                         distance);
}
#endif

}  // namespace pelx::PELX_LEVEL_NS
