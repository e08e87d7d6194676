/* A 2-D real image of rows x cols pixels and its spectrum as rows x (cols/2 + 1)
 * complex values, out of place, both directions. The spectrum's rows are
 * cols/2 + 1 apart: those strides must be set, the default ones (cols apart)
 * would write past the end of the spectrum. A compute call reads through the
 * input strides and writes through the output ones, so the backward
 * descriptor has them the other way round. */
#include <complex.h>
#include <pelx.h>

static int32_t image_transform(int forward, int32_t rows, int32_t cols, void* in, void* out) {
  const int32_t lengths[2] = {rows, cols};
  const int32_t image_strides[3] = {0, cols, 1};
  const int32_t spectrum_strides[3] = {0, cols / 2 + 1, 1};
  PelxDescriptorHandle h = NULL;
  int32_t status = PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 2, lengths);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_IN_STRIDES, forward ? image_strides : spectrum_strides);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_OUT_STRIDES, forward ? spectrum_strides : image_strides);
  if (status == 0 && !forward) status = PelxSetValue(h, PELX_CFG_BWD_SCALE, 1.0 / ((double)rows * cols));
  if (status == 0) status = PelxCommitDescriptor(h);
  if (status == 0) status = forward ? PelxComputeForward(h, in, out) : PelxComputeBackward(h, in, out);
  PelxFreeDescriptor(&h);
  return status;
}

int32_t image_spectrum(const double* image, int32_t rows, int32_t cols, double complex* spectrum) {
  return image_transform(1, rows, cols, (void*)image, spectrum);
}

/* The image again (scaled by 1 / (rows * cols)). */
int32_t image_from_spectrum(const double complex* spectrum, int32_t rows, int32_t cols, double* image) {
  return image_transform(0, rows, cols, (void*)spectrum, image);
}
