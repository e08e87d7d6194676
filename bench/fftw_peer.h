// One FFTW build as a benchmark peer, seen through a small C table of calls so
// that two FFTW builds (Debian's library and a full-ISA build) can sit in one
// process: the benchmark links Debian's and loads the other from a module
// whose FFTW symbols are all hidden.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct PelxFftwPeer {
  const char* version;         // fftw_version of the double-precision library
  const char* version_single;  // fftwf_version of the single-precision library
  // Plans a forward transform of `batch` transforms of lengths n[0..rank)
  // (C order), `idist`/`odist` elements apart, their elements `stride` apart
  // (1: contiguous): complex to complex, or real to complex when
  // `real_input`; with `padded_real` the real rows are padded to
  // 2*(n[rank-1]/2+1) reals (the in-place layout). NULL when FFTW makes no
  // plan.
  void* (*plan)(int real_input, int padded_real, int single, int rank, const int* n, int batch, void* in,
                void* out, int idist, int odist, int stride, unsigned flags);
  void (*execute)(void* plan);
  void (*destroy)(void* plan);
  // Plans a forward complex transform of length n held as separate real and
  // imaginary arrays (FFTW's split-array guru interface). NULL when FFTW
  // makes no plan.
  void* (*plan_split)(int single, int n, void* in_re, void* in_im, void* out_re, void* out_im,
                      unsigned flags);
  // Plans one backward transform of lengths n[0..rank) (C order), complex
  // conjugate-even input `in` (rows of n[rank-1]/2+1 values) to real output
  // `out` (rows of n[rank-1] reals). FFTW may overwrite the input. NULL when
  // FFTW makes no plan.
  void* (*plan_c2r)(int single, int rank, const int* n, void* in, void* out, unsigned flags);
  // Plans one backward complex transform of lengths n[0..rank) (C order),
  // contiguous, `in` to `out`. NULL when FFTW makes no plan.
  void* (*plan_backward)(int single, int rank, const int* n, void* in, void* out, unsigned flags);
};

// The entry a peer module exports.
typedef const struct PelxFftwPeer* (*PelxFftwPeerEntry)(void);
#define PELX_FFTW_PEER_MODULE_ENTRY "pelx_fftw_peer_module"

#ifdef __cplusplus
}
#endif
