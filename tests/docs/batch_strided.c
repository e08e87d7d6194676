/* Several channels of real samples stored interleaved (sample j of channel c
 * at j * channels + c), each transformed on its own: one descriptor with a
 * batch of `channels` transforms. The input steps `channels` samples from one
 * point to the next and 1 from one channel to the next; the spectra are
 * written one after the other, n/2 + 1 complex values each. */
#include <complex.h>
#include <pelx.h>

int32_t channel_spectra(const double* samples, int32_t n, int32_t channels,
                        double complex* spectra /* channels * (n/2 + 1) */) {
  const int32_t in_strides[2] = {0, channels}, out_strides[2] = {0, 1};
  PelxDescriptorHandle h = NULL;
  int32_t status = PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 1, n);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_BATCH, channels);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_IN_STRIDES, in_strides);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_IN_DISTANCE, 1); /* reals */
  if (status == 0) status = PelxSetValue(h, PELX_CFG_OUT_STRIDES, out_strides);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_OUT_DISTANCE, n / 2 + 1); /* complex values */
  if (status == 0) status = PelxCommitDescriptor(h);
  if (status == 0) status = PelxComputeForward(h, (void*)samples, spectra);
  PelxFreeDescriptor(&h);
  return status;
}
