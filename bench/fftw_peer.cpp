// The peer table over whichever FFTW this file is compiled and linked with.
// Built twice: into the benchmark with Debian's FFTW (PELX_FFTW_PEER_ENTRY
// names the function the benchmark calls), and into a module with another
// build, where the entry is the module's only exported symbol.
#include "fftw_peer.h"

#include <fftw3.h>

#include <new>

#ifndef PELX_FFTW_PEER_ENTRY
#error "PELX_FFTW_PEER_ENTRY names the entry function"
#endif

namespace {

struct Plan {
  bool single;
  fftw_plan dplan = nullptr;
  fftwf_plan splan = nullptr;
};

void* plan(int real_input, int padded_real, int single, int rank, const int* n, int batch, void* in,
           void* out, int idist, int odist, int stride, unsigned flags) {
  Plan* p = new (std::nothrow) Plan{single != 0};
  if (p == nullptr) return nullptr;
  // Padded real rows: the embedding arrays of FFTW's in-place layout.
  int inembed[8], onembed[8];
  const int* in_embed = nullptr;
  const int* out_embed = nullptr;
  if (real_input && padded_real && rank >= 1 && rank <= 8) {
    for (int i = 0; i < rank; ++i) inembed[i] = onembed[i] = n[i];
    onembed[rank - 1] = n[rank - 1] / 2 + 1;
    inembed[rank - 1] = 2 * onembed[rank - 1];
    in_embed = inembed;
    out_embed = onembed;
  }
  if (single) {
    p->splan = real_input ? fftwf_plan_many_dft_r2c(rank, n, batch, static_cast<float*>(in), in_embed, stride,
                                                    idist, static_cast<fftwf_complex*>(out), out_embed,
                                                    stride, odist, flags)
                          : fftwf_plan_many_dft(rank, n, batch, static_cast<fftwf_complex*>(in), nullptr,
                                                stride, idist, static_cast<fftwf_complex*>(out), nullptr,
                                                stride, odist, FFTW_FORWARD, flags);
  } else {
    p->dplan = real_input
                   ? fftw_plan_many_dft_r2c(rank, n, batch, static_cast<double*>(in), in_embed, stride, idist,
                                            static_cast<fftw_complex*>(out), out_embed, stride, odist, flags)
                   : fftw_plan_many_dft(rank, n, batch, static_cast<fftw_complex*>(in), nullptr, stride,
                                        idist, static_cast<fftw_complex*>(out), nullptr, stride, odist,
                                        FFTW_FORWARD, flags);
  }
  if (p->dplan == nullptr && p->splan == nullptr) {
    delete p;
    return nullptr;
  }
  return p;
}

void* plan_split(int single, int n, void* in_re, void* in_im, void* out_re, void* out_im, unsigned flags) {
  Plan* p = new (std::nothrow) Plan{single != 0};
  if (p == nullptr) return nullptr;
  if (single) {
    const fftwf_iodim dim = {n, 1, 1};
    p->splan =
        fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, static_cast<float*>(in_re), static_cast<float*>(in_im),
                                  static_cast<float*>(out_re), static_cast<float*>(out_im), flags);
  } else {
    const fftw_iodim dim = {n, 1, 1};
    p->dplan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, static_cast<double*>(in_re),
                                        static_cast<double*>(in_im), static_cast<double*>(out_re),
                                        static_cast<double*>(out_im), flags);
  }
  if (p->dplan == nullptr && p->splan == nullptr) {
    delete p;
    return nullptr;
  }
  return p;
}

void* plan_c2r(int single, int rank, const int* n, void* in, void* out, unsigned flags) {
  Plan* p = new (std::nothrow) Plan{single != 0};
  if (p == nullptr) return nullptr;
  if (single) {
    p->splan = fftwf_plan_dft_c2r(rank, n, static_cast<fftwf_complex*>(in), static_cast<float*>(out), flags);
  } else {
    p->dplan = fftw_plan_dft_c2r(rank, n, static_cast<fftw_complex*>(in), static_cast<double*>(out), flags);
  }
  if (p->dplan == nullptr && p->splan == nullptr) {
    delete p;
    return nullptr;
  }
  return p;
}

void* plan_backward(int single, int rank, const int* n, void* in, void* out, unsigned flags) {
  Plan* p = new (std::nothrow) Plan{single != 0};
  if (p == nullptr) return nullptr;
  if (single) {
    p->splan = fftwf_plan_dft(rank, n, static_cast<fftwf_complex*>(in), static_cast<fftwf_complex*>(out),
                              FFTW_BACKWARD, flags);
  } else {
    p->dplan = fftw_plan_dft(rank, n, static_cast<fftw_complex*>(in), static_cast<fftw_complex*>(out),
                             FFTW_BACKWARD, flags);
  }
  if (p->dplan == nullptr && p->splan == nullptr) {
    delete p;
    return nullptr;
  }
  return p;
}

void execute(void* handle) {
  const Plan* p = static_cast<const Plan*>(handle);
  if (p->single)
    fftwf_execute(p->splan);
  else
    fftw_execute(p->dplan);
}

void destroy(void* handle) {
  Plan* p = static_cast<Plan*>(handle);
  if (p == nullptr) return;
  if (p->splan) fftwf_destroy_plan(p->splan);
  if (p->dplan) fftw_destroy_plan(p->dplan);
  delete p;
}

const PelxFftwPeer kPeer = {fftw_version, fftwf_version, plan,     execute,
                            destroy,      plan_split,    plan_c2r, plan_backward};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PelxFftwPeer* PELX_FFTW_PEER_ENTRY(void) {
  return &kPeer;
}
