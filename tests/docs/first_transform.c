/* A first transform: 64 complex points, forward and back, in place. */
#include <complex.h>
#include <math.h>
#include <pelx.h>
#include <stdio.h>

int main(void) {
  enum { N = 64 };
  const double pi = 3.14159265358979323846;
  double complex x[N], original[N];
  for (int j = 0; j < N; ++j) x[j] = original[j] = cexp(2 * pi * I * 5 * j / N); /* frequency 5 */

  PelxDescriptorHandle h = NULL;
  int32_t status = PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, (int32_t)N);
  if (status == 0) status = PelxSetValue(h, PELX_CFG_BWD_SCALE, 1.0 / N); /* a double: 1.0 / N */
  if (status == 0) status = PelxCommitDescriptor(h);
  if (status == 0) status = PelxComputeForward(h, x); /* x now holds the spectrum */
  if (status == 0) printf("X[5] = %.3f%+.3fi\n", creal(x[5]), cimag(x[5]));
  if (status == 0) status = PelxComputeBackward(h, x); /* and now the signal again */
  PelxFreeDescriptor(&h);
  if (status != 0) {
    printf("pelx status %d\n", (int)status);
    return 1;
  }
  double error = 0;
  for (int j = 0; j < N; ++j) error = fmax(error, cabs(x[j] - original[j]));
  printf("round trip error %.1e\n", error);
  return error < 1e-12 ? 0 : 1;
}
