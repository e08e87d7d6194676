/* The spectrum of n real samples: n/2 + 1 complex values (the others are
 * their conjugates), out of place. */
#include <complex.h>
#include <pelx.h>

int32_t real_spectrum(const double* samples, int32_t n, double complex* spectrum /* n/2 + 1 */) {
  PelxDescriptorHandle h = NULL;
  int32_t status = PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 1, n);
  /* Complex conjugate-even storage: the spectrum as complex numbers. */
  if (status == 0) status = PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
  if (status == 0) status = PelxCommitDescriptor(h);
  if (status == 0) status = PelxComputeForward(h, (void*)samples, spectrum);
  PelxFreeDescriptor(&h);
  return status;
}
