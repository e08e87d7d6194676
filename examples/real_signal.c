/* The spectrum of a real signal.
 *
 *   real_signal                       a built-in test signal: five tones and a
 *                                     little noise, 4096 samples at 8000 Hz
 *   real_signal FILE [RATE_HZ]        samples from FILE, sampled at RATE_HZ
 *                                     (default 8000)
 *
 * FILE is raw little-endian float64 when its name ends in ".raw" or ".f64",
 * otherwise text: numbers separated by commas or line breaks (one per line,
 * or comma-separated values).
 *
 * The program transforms the signal forward (real to complex, out of place,
 * the n/2+1 non-redundant frequencies as complex numbers), prints the
 * strongest peaks, transforms back with scale 1/n and checks that the
 * original signal comes back. Exit status 0 on success, 1 on any failure.
 */
#include <complex.h>
#include <ctype.h>
#include <math.h>
#include <pelx.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DEFAULT_RATE_HZ 8000.0
#define DEFAULT_LENGTH 4096
#define PEAKS_SHOWN 5
#define MAX_FILE_BYTES ((size_t)1 << 30)

static const double kPi = 3.14159265358979323846;

/* ---- input -------------------------------------------------------------- */

/* The built-in signal: tones that fall exactly on frequency bins (8000 Hz /
 * 4096 samples = 1.953125 Hz per bin) plus deterministic noise of amplitude
 * 0.05 from a small xorshift generator. */
static const struct {
  double hz, amplitude;
} kTones[] = {{250.0, 1.0}, {1000.0, 0.5}, {1562.5, 0.35}, {2500.0, 0.25}, {3125.0, 0.1}};
#define TONE_COUNT (sizeof kTones / sizeof kTones[0])

static double noise(uint64_t* state) {
  *state ^= *state << 13;
  *state ^= *state >> 7;
  *state ^= *state << 17;
  return (double)(*state >> 11) / 9007199254740992.0 * 2.0 - 1.0; /* in [-1, 1) */
}

static void make_signal(double* x, size_t n, double rate) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (size_t t = 0; t < n; ++t) {
    double v = 0.05 * noise(&state);
    for (size_t i = 0; i < TONE_COUNT; ++i)
      v += kTones[i].amplitude * cos(2.0 * kPi * kTones[i].hz * (double)t / rate);
    x[t] = v;
  }
}

/* Reads the whole stream into a NUL-terminated buffer; NULL on failure. */
static char* read_all(FILE* f, size_t* size) {
  size_t capacity = 1 << 16, used = 0;
  char* buffer = malloc(capacity);
  while (buffer != NULL) {
    used += fread(buffer + used, 1, capacity - used - 1, f);
    if (ferror(f)) break;
    if (feof(f)) {
      buffer[used] = '\0';
      *size = used;
      return buffer;
    }
    if (capacity >= MAX_FILE_BYTES) {
      fprintf(stderr, "real_signal: the file is larger than %zu bytes\n", MAX_FILE_BYTES);
      break;
    }
    char* grown = realloc(buffer, capacity * 2);
    if (grown == NULL) break;
    buffer = grown;
    capacity *= 2;
  }
  free(buffer);
  return NULL;
}

static int ends_with(const char* s, const char* suffix) {
  const size_t a = strlen(s), b = strlen(suffix);
  return a >= b && strcmp(s + a - b, suffix) == 0;
}

/* Raw little-endian float64 samples. */
static double* parse_raw(const unsigned char* bytes, size_t size, size_t* n) {
  if (size % 8 != 0) {
    fprintf(stderr, "real_signal: %zu bytes is not a whole number of float64 samples\n", size);
    return NULL;
  }
  *n = size / 8;
  double* x = malloc((*n > 0 ? *n : 1) * sizeof *x);
  if (x == NULL) return NULL;
  for (size_t i = 0; i < *n; ++i) {
    uint64_t bits = 0;
    for (int b = 7; b >= 0; --b) bits = bits << 8 | bytes[8 * i + (size_t)b];
    memcpy(&x[i], &bits, sizeof bits);
    if (!isfinite(x[i])) {
      fprintf(stderr, "real_signal: sample %zu is not a finite number\n", i);
      free(x);
      return NULL;
    }
  }
  return x;
}

/* Appends v to the growing array *x; 0 when memory runs out (*x is freed). */
static int append(double** x, size_t* count, size_t* capacity, double v) {
  if (*count == *capacity) {
    double* grown = realloc(*x, 2 * *capacity * sizeof **x);
    if (grown == NULL) {
      free(*x);
      *x = NULL;
      return 0;
    }
    *x = grown;
    *capacity *= 2;
  }
  (*x)[(*count)++] = v;
  return 1;
}

/* Text: numbers separated by commas or line breaks (spaces and tabs around
 * them are ignored). Anything else is refused, with the line it is on. */
static double* parse_text(const char* text, size_t size, size_t* n) {
  if (strlen(text) != size) {
    fprintf(
        stderr,
        "real_signal: the file holds NUL bytes; it is not text (raw float64 files end in .raw or .f64)\n");
    return NULL;
  }
  size_t capacity = 1024, count = 0, line = 1;
  double* x = malloc(capacity * sizeof *x);
  const char* p = text;
  int after_comma = 0;
  while (x != NULL) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') line += *p++ == '\n';
    if (*p == '\0' && !after_comma) {
      *n = count;
      return x;
    }
    char* end = NULL;
    const double v = strtod(p, &end);
    if (end == p || !isfinite(v)) {
      int shown = 0; /* the printable part of the offending field */
      while (shown < 40 && isprint((unsigned char)p[shown]) && p[shown] != ',') ++shown;
      if (shown == 0)
        fprintf(stderr, "real_signal: line %zu: a number is missing\n", line);
      else
        fprintf(stderr, "real_signal: line %zu: not a finite number: \"%.*s\"\n", line, shown, p);
      free(x);
      return NULL;
    }
    if (!append(&x, &count, &capacity, v)) break;
    p = end;
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    after_comma = *p == ',';
    if (after_comma) {
      ++p;
    } else if (*p != '\n' && *p != '\0') {
      if (isprint((unsigned char)*p))
        fprintf(stderr, "real_signal: line %zu: unexpected '%c' after a number\n", line, *p);
      else
        fprintf(stderr, "real_signal: line %zu: unexpected byte %d after a number\n", line,
                (int)(unsigned char)*p);
      free(x);
      return NULL;
    }
  }
  fprintf(stderr, "real_signal: out of memory after %zu samples\n", count);
  return NULL;
}

static double* load_samples(const char* path, size_t* n) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) {
    perror(path);
    return NULL;
  }
  size_t size = 0;
  char* content = read_all(f, &size);
  fclose(f);
  if (content == NULL) {
    fprintf(stderr, "real_signal: cannot read %s\n", path);
    return NULL;
  }
  double* x = ends_with(path, ".raw") || ends_with(path, ".f64")
                  ? parse_raw((const unsigned char*)content, size, n)
                  : parse_text(content, size, n);
  free(content);
  return x;
}

/* ---- the transforms ------------------------------------------------------ */

static int failed(int32_t status, const char* call) {
  if (status == PELX_STATUS_OK) return 0;
  fprintf(stderr, "real_signal: %s failed with pelx status %d\n", call, (int)status);
  return 1;
}

/* Magnitude of bin k scaled to the amplitude of the cosine it stands for. */
static double amplitude(const double complex* spectrum, size_t k, size_t n) {
  const int edge = k == 0 || 2 * k == n; /* DC and Nyquist have no mirror image */
  return cabs(spectrum[k]) * (edge ? 1.0 : 2.0) / (double)n;
}

/* The `count` largest local maxima of the amplitude, strongest first. */
static size_t find_peaks(const double complex* spectrum, size_t bins, size_t n, size_t* peaks, size_t count) {
  size_t found = 0;
  for (size_t k = 0; k < bins; ++k) {
    const double a = amplitude(spectrum, k, n);
    if ((k > 0 && amplitude(spectrum, k - 1, n) > a) || (k + 1 < bins && amplitude(spectrum, k + 1, n) >= a))
      continue;
    size_t at = found < count ? found++ : count;
    while (at > 0 && amplitude(spectrum, peaks[at - 1], n) < a) {
      if (at < count) peaks[at] = peaks[at - 1];
      --at;
    }
    if (at < count) peaks[at] = k;
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc > 3 || (argc > 1 && strcmp(argv[1], "--help") == 0)) {
    fprintf(stderr, "usage: %s [FILE [RATE_HZ]]\n", argv[0]);
    return argc > 3 ? 1 : 0;
  }
  double rate = DEFAULT_RATE_HZ;
  if (argc == 3) {
    char* end = NULL;
    rate = strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !isfinite(rate) || rate <= 0) {
      fprintf(stderr, "real_signal: the sample rate must be a positive number of Hz, not \"%s\"\n", argv[2]);
      return 1;
    }
  }

  size_t n = DEFAULT_LENGTH;
  double* samples = NULL;
  if (argc >= 2) {
    samples = load_samples(argv[1], &n);
    if (samples == NULL) return 1;
    if (n == 0 || n > INT32_MAX) {
      fprintf(stderr, "real_signal: %s holds %zu samples; 1 to %d are accepted\n", argv[1], n, INT32_MAX);
      free(samples);
      return 1;
    }
  } else {
    samples = malloc(n * sizeof *samples);
    if (samples == NULL) return 1;
    make_signal(samples, n, rate);
  }

  /* Buffers from the library's aligned allocator: the signal, its n/2+1
   * frequencies, and the signal transformed back. */
  const size_t bins = n / 2 + 1;
  double* x = QRX_malloc(n * sizeof(double), 64);
  double complex* spectrum = QRX_malloc(bins * sizeof(double complex), 64);
  double* back = QRX_malloc(n * sizeof(double), 64);
  PelxDescriptorHandle h = NULL;
  int result = 1;
  if (x == NULL || spectrum == NULL || back == NULL) {
    fprintf(stderr, "real_signal: out of memory for %zu samples\n", n);
    goto done;
  }
  memcpy(x, samples, n * sizeof(double));

  /* A real double-precision 1-D transform of length n (an int32_t: the
   * argument is variadic), results stored as complex numbers, out of place. */
  if (failed(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 1, (int32_t)n),
             "PelxCreateDescriptor") ||
      failed(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, (int32_t)PELX_LAYOUT_INTERLEAVED),
             "PelxSetValue(CONJ_LAYOUT)") ||
      failed(PelxSetValue(h, PELX_CFG_PLACEMENT, (int32_t)PELX_PLACE_OUTOFPLACE),
             "PelxSetValue(PLACEMENT)") ||
      failed(PelxSetValue(h, PELX_CFG_BWD_SCALE, 1.0 / (double)n), "PelxSetValue(BWD_SCALE)") ||
      failed(PelxCommitDescriptor(h), "PelxCommitDescriptor") ||
      failed(PelxComputeForward(h, (void*)x, (void*)spectrum), "PelxComputeForward"))
    goto done;

  printf("%zu samples at %g Hz: %zu frequency bins of %g Hz\n", n, rate, bins, rate / (double)n);
  size_t peaks[PEAKS_SHOWN];
  const size_t found = find_peaks(spectrum, bins, n, peaks, PEAKS_SHOWN);
  printf("strongest peaks:\n");
  /* Peaks a million times weaker than the strongest are rounding noise. */
  for (size_t i = 0; i < found && amplitude(spectrum, peaks[i], n) >= 1e-6 * amplitude(spectrum, peaks[0], n);
       ++i)
    printf("  %10.3f Hz  amplitude %.4f\n", (double)peaks[i] * rate / (double)n,
           amplitude(spectrum, peaks[i], n));

  /* The built-in signal's tones must be the strongest peaks, at their true
   * amplitude (the noise moves each by far less than 0.02). */
  if (argc < 2) {
    for (size_t i = 0; i < TONE_COUNT; ++i) {
      const size_t k = (size_t)(kTones[i].hz * (double)n / rate + 0.5);
      if (i >= found || peaks[i] != k || fabs(amplitude(spectrum, k, n) - kTones[i].amplitude) > 0.02) {
        fprintf(stderr, "real_signal: expected a peak of %.2f at %g Hz as number %zu\n", kTones[i].amplitude,
                kTones[i].hz, i + 1);
        goto done;
      }
    }
  }

  if (failed(PelxComputeBackward(h, (void*)spectrum, (void*)back), "PelxComputeBackward")) goto done;
  double error = 0, largest = 0;
  for (size_t t = 0; t < n; ++t) {
    error = fmax(error, fabs(back[t] - samples[t]));
    largest = fmax(largest, fabs(samples[t]));
  }
  /* Relative to the signal's size, for files of large numbers. */
  const double tolerance = 1e-9 * fmax(1.0, largest);
  printf("round trip: max abs error %.3e (tolerance %.1e) %s\n", error, tolerance,
         error <= tolerance ? "ok" : "FAILED");
  result = error <= tolerance ? 0 : 1;

done:
  if (h != NULL && failed(PelxFreeDescriptor(&h), "PelxFreeDescriptor")) result = 1;
  QRX_free(back);
  QRX_free(spectrum);
  QRX_free(x);
  free(samples);
  return result;
}
