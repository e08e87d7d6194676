/* A 2-D complex transform in place.
 *
 * A 64 x 48 "image" holds one plane wave, amplitude 2, that turns 5 times
 * down the rows and 7 times across the columns. Its forward transform is a
 * single peak of 2 * 64 * 48 at row 5, column 7 and zero everywhere else.
 * The program finds the peak, checks it, transforms back with scale
 * 1/(64 * 48) and checks that the image comes back. Exit status 0 on success.
 */
#include <complex.h>
#include <math.h>
#include <pelx.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define ROWS 64
#define COLUMNS 48
#define WAVE_ROW 5
#define WAVE_COLUMN 7
#define AMPLITUDE 2.0

static const double kPi = 3.14159265358979323846;

static int failed(int32_t status, const char* call) {
  if (status == PELX_STATUS_OK) return 0;
  fprintf(stderr, "transform_2d: %s failed with pelx status %d\n", call, (int)status);
  return 1;
}

int main(void) {
  const size_t points = (size_t)ROWS * COLUMNS;
  /* Row-major: element (r, c) is image[r * COLUMNS + c]. */
  double complex* image = QRX_malloc(points * sizeof(double complex), 64);
  double complex* original = QRX_malloc(points * sizeof(double complex), 64);
  PelxDescriptorHandle h = NULL;
  int result = 1;
  if (image == NULL || original == NULL) {
    fprintf(stderr, "transform_2d: out of memory\n");
    goto done;
  }
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c) {
      const double phase = 2.0 * kPi * ((double)(WAVE_ROW * r) / ROWS + (double)(WAVE_COLUMN * c) / COLUMNS);
      image[r * COLUMNS + c] = AMPLITUDE * cexp(I * phase);
    }
  memcpy(original, image, points * sizeof(double complex));

  /* Rank 2: the lengths go as a pointer to int32_t, in C order (rows, then
   * columns, which vary fastest). In place is the default placement. */
  const int32_t lengths[2] = {ROWS, COLUMNS};
  if (failed(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 2, lengths),
             "PelxCreateDescriptor") ||
      failed(PelxSetValue(h, PELX_CFG_BWD_SCALE, 1.0 / (double)points), "PelxSetValue(BWD_SCALE)") ||
      failed(PelxCommitDescriptor(h), "PelxCommitDescriptor") ||
      failed(PelxComputeForward(h, (void*)image), "PelxComputeForward"))
    goto done;

  /* The largest magnitude, and the largest anywhere else. */
  size_t peak = 0;
  for (size_t i = 1; i < points; ++i)
    if (cabs(image[i]) > cabs(image[peak])) peak = i;
  double elsewhere = 0;
  for (size_t i = 0; i < points; ++i)
    if (i != peak) elsewhere = fmax(elsewhere, cabs(image[i]));
  const double expected = AMPLITUDE * (double)points;
  printf("%d x %d image, plane wave of %d x %d cycles\n", ROWS, COLUMNS, WAVE_ROW, WAVE_COLUMN);
  printf(
      "peak at row %zu, column %zu, magnitude %.6f (expected %g at row %d, column %d); largest elsewhere "
      "%.2e\n",
      peak / COLUMNS, peak % COLUMNS, cabs(image[peak]), expected, WAVE_ROW, WAVE_COLUMN, elsewhere);
  if (peak != (size_t)(WAVE_ROW * COLUMNS + WAVE_COLUMN) || cabs(image[peak] - expected) > 1e-9 * expected ||
      elsewhere > 1e-9 * expected) {
    fprintf(stderr, "transform_2d: the spectrum is not the single expected peak\n");
    goto done;
  }

  if (failed(PelxComputeBackward(h, (void*)image), "PelxComputeBackward")) goto done;
  double error = 0;
  for (size_t i = 0; i < points; ++i) error = fmax(error, cabs(image[i] - original[i]));
  printf("round trip: max abs error %.3e %s\n", error, error <= 1e-12 ? "ok" : "FAILED");
  result = error <= 1e-12 ? 0 : 1;

done:
  if (h != NULL && failed(PelxFreeDescriptor(&h), "PelxFreeDescriptor")) result = 1;
  QRX_free(original);
  QRX_free(image);
  return result;
}
