// The functions of the README's recipes (the .c files beside this header),
// declared for the test that runs them.
#pragma once

#include <complex>
#include <cstdint>

extern "C" {
int32_t real_spectrum(const double* samples, int32_t n, std::complex<double>* spectrum);
int32_t image_spectrum(const double* image, int32_t rows, int32_t cols, std::complex<double>* spectrum);
int32_t image_from_spectrum(const std::complex<double>* spectrum, int32_t rows, int32_t cols, double* image);
int32_t channel_spectra(const double* samples, int32_t n, int32_t channels, std::complex<double>* spectra);
int32_t spectrum_f(const std::complex<float>* x, int32_t n, std::complex<float>* spectrum, float* scale_back);
int32_t image_in_place(double* data, int32_t rows, int32_t cols, int forward);
}
