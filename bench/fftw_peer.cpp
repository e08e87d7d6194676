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

void* plan(int real_input, int single, int rank, const int* n, int batch, void* in, void* out, int idist,
           int odist, int stride, unsigned flags) {
  Plan* p = new (std::nothrow) Plan{single != 0};
  if (p == nullptr) return nullptr;
  if (single) {
    p->splan = real_input
                   ? fftwf_plan_many_dft_r2c(rank, n, batch, static_cast<float*>(in), nullptr, stride, idist,
                                             static_cast<fftwf_complex*>(out), nullptr, stride, odist, flags)
                   : fftwf_plan_many_dft(rank, n, batch, static_cast<fftwf_complex*>(in), nullptr, stride,
                                         idist, static_cast<fftwf_complex*>(out), nullptr, stride, odist,
                                         FFTW_FORWARD, flags);
  } else {
    p->dplan = real_input
                   ? fftw_plan_many_dft_r2c(rank, n, batch, static_cast<double*>(in), nullptr, stride, idist,
                                            static_cast<fftw_complex*>(out), nullptr, stride, odist, flags)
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

const PelxFftwPeer kPeer = {fftw_version, fftwf_version, plan, execute, destroy, plan_split};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PelxFftwPeer* PELX_FFTW_PEER_ENTRY(void) {
  return &kPeer;
}
