/* A real transform in place: the spectrum overwrites the samples, so the
 * array must hold the larger of the two. For n real samples that is
 * n/2 + 1 complex values, 2 * (n/2 + 1) doubles; in 2-D every row is padded
 * so: rows of cols samples stored 2 * (cols/2 + 1) doubles apart. In place,
 * the real side's strides are exactly twice the spectrum's. */
#include <pelx.h>

/* data: rows x 2*(cols/2 + 1) doubles, the image in the first cols of each
 * row. forward: image to spectrum (rows x (cols/2 + 1) complex values);
 * otherwise spectrum to image, scaled by 1 / (rows * cols). */
int32_t image_in_place(double* data, int32_t rows, int32_t cols, int forward) {
  const int32_t lengths[2] = {rows, cols};
  const int32_t h = cols / 2 + 1;
  const int32_t real_strides[3] = {0, 2 * h, 1}, spectrum_strides[3] = {0, h, 1};
  PelxDescriptorHandle d = NULL;
  int32_t status = PelxCreateDescriptor(&d, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 2, lengths);
  if (status == 0) status = PelxSetValue(d, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED);
  if (status == 0) status = PelxSetValue(d, PELX_CFG_IN_STRIDES, forward ? real_strides : spectrum_strides);
  if (status == 0) status = PelxSetValue(d, PELX_CFG_OUT_STRIDES, forward ? spectrum_strides : real_strides);
  if (status == 0) status = PelxSetValue(d, PELX_CFG_BWD_SCALE, 1.0 / ((double)rows * cols));
  if (status == 0) status = PelxCommitDescriptor(d);
  if (status == 0) status = forward ? PelxComputeForward(d, data) : PelxComputeBackward(d, data);
  PelxFreeDescriptor(&d);
  return status;
}
