/* Single precision: float data, the same calls. A scale is still passed as a
 * double to PelxSetValue; PelxGetValue of a scale writes a float here. */
#include <complex.h>
#include <pelx.h>

int32_t spectrum_f(const float complex* x, int32_t n, float complex* spectrum /* n */, float* scale_back) {
  PelxDescriptorHandle h = NULL;
  int32_t status = PelxCreateDescriptor(&h, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, 1, n);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_BWD_SCALE, 1.0 / n);
  if (status == 0) status = PelxGetValue(h, PELX_CFG_BWD_SCALE, scale_back); /* float * */
  if (status == 0) status = PelxCommitDescriptor(h);
  if (status == 0) status = PelxComputeForward(h, (void*)x, spectrum);
  PelxFreeDescriptor(&h);
  return status;
}
