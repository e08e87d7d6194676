// Commit-time thread limiting: the two fixed rules, the walk over the level's
// table of checks, and the direct 1-D and 2-D compute flags (one copy per
// level). With the one-thread layer the count stays 1; the flags still decide
// which compute path runs.
#include "src/drivers/thread_limits.h"

#include <math.h>

#include "src/service/threading.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

using CheckFn = int32_t (*)(Descriptor*);

int32_t check_nothing(Descriptor*) { return desc_thr_nothing(); }

// Tables of the general (md) form: a small-2-D check, the size estimate,
// then nothing. Complex double at the SSE4.2 level has its own check.
const CheckFn kGeneralTable[] = {desc_thr_check_2d, drv_estimate_threads, check_nothing,
                                 check_nothing,     check_nothing,        nullptr};
#if PELX_LEVEL_IS_SSE42
const CheckFn kGeneralComplexDoubleTable[] = {drv_check_small_2d_alt, drv_estimate_threads, check_nothing,
                                              check_nothing,          check_nothing,        nullptr};
#else
const CheckFn* const kGeneralComplexDoubleTable = kGeneralTable;
#endif
const CheckFn k1dTable[] = {check_nothing, drv_estimate_threads, check_nothing,
                            check_nothing, check_nothing,        nullptr};

void walk(Descriptor* d, const CheckFn* table) {
  for (const CheckFn* check = table; *check != nullptr; ++check) {
    const int32_t answer = (*check)(d);
    if (answer > 0 && answer < d->threads_used) d->threads_used = answer;
    if (d->threads_used == 1) return;
  }
}

void set_flag(Descriptor* d, uint8_t flag, bool on) {
  d->state_flags = static_cast<uint8_t>(on ? (d->state_flags | flag) : (d->state_flags & ~flag));
}

DimComputeFn alt_forward(const Descriptor* d) {
  return d->precision == PELX_PREC_SINGLE ? d->alt_fwd_1d_s : d->alt_fwd_1d_d;
}

// The limiter of the general form; `complex_rule` adds the complex kinds'
// test of the alternative forward compute to the first rule.
int32_t limit_general(Descriptor* d, int32_t walk_flag, bool complex_rule, const CheckFn* table) {
  if (d->committed_count == 1 && d->transform_count == 1 && (!complex_rule || alt_forward(d) == nullptr))
    d->threads_used = 1;
  if (d->user_threads > 1) d->threads_used = 1;
  if (walk_flag != 0) walk(d, table);
  const bool one = d->transform_count == 1 && d->threads_used == 1;
  set_flag(d, kStateDirect1d,
           one && d->committed_count == 1 && d->first_in_stride == 1 && d->first_out_stride == 1);
  set_flag(d, kState2d, one && d->committed_count == 2);
  return 0;
}

// Small two-dimensional transforms run on one thread: a power-of-two number
// of points below 2048, any other below `other_limit`.
int32_t small_2d(const Descriptor* d, uint64_t power_of_two_limit, uint64_t other_limit) {
  if (d->committed_count != 2 || d->transform_count != 1) return 0;
  const uint64_t n = static_cast<uint64_t>(d->length_product);
  if ((n & (n - 1)) == 0) return n < power_of_two_limit ? 1 : 0;
  return n < other_limit ? 1 : 0;
}

}  // namespace

int32_t desc_thr_check_2d(Descriptor* d) { return small_2d(d, 2048, 343); }

int32_t drv_check_small_2d_alt(Descriptor* d) {
  if (d->committed_count != 2 || d->transform_count != 1) return 0;
  return static_cast<uint64_t>(d->length_product) < 625 ? 1 : 0;
}

int32_t drv_estimate_threads(Descriptor* d) {
  uint64_t x = static_cast<uint64_t>(d->transform_count);
  for (const Descriptor* node = d; node != nullptr; node = node->chain_next)
    x *= static_cast<uint64_t>(node->first_length);
  if (d->placement == PELX_PLACE_OUTOFPLACE) x *= 2;
  if (d->domain == PELX_DOMAIN_COMPLEX) x *= 2;
  if (d->precision == PELX_PREC_DOUBLE) x *= 8;
  if (d->precision == PELX_PREC_SINGLE) x *= 4;
  const int32_t processors = d->threading->processor_count();
  if (x <= static_cast<uint64_t>(static_cast<int64_t>(16384) * processors))
    return d->threading->processor_count();
  if (d->transform_count > 1) return 0;
  const int32_t rank_factor = d->committed_count > 1 ? d->committed_count : d->huge_plan != nullptr ? 2 : 1;
  const double bytes = static_cast<double>(x);
  return rank_factor * static_cast<int32_t>(sqrt(bytes * log(bytes) / 313600.0) + 0.5);
}

int32_t drv_limit_threads_c(Descriptor* d, int32_t walk_flag) {
  const CheckFn* table = d->precision == PELX_PREC_DOUBLE ? kGeneralComplexDoubleTable : kGeneralTable;
  return limit_general(d, walk_flag, true, table);
}

int32_t drv_limit_threads_r(Descriptor* d, int32_t walk_flag) {
  return limit_general(d, walk_flag, false, kGeneralTable);
}

int32_t desc_limit_threads_1d(Descriptor* d, int32_t walk_flag) {
  const bool complex_kind = d->domain == PELX_DOMAIN_COMPLEX;
  if (d->transform_count == 1 && (!complex_kind || alt_forward(d) == nullptr)) d->threads_used = 1;
  if (d->user_threads > 1) d->threads_used = 1;
  if (walk_flag != 0) walk(d, k1dTable);
  set_flag(
      d, kStateDirect1d,
      d->first_in_stride == 1 && d->first_out_stride == 1 && d->transform_count == 1 && d->threads_used == 1);
  set_flag(d, kState2d, false);
  return 0;
}

}  // namespace pelx::PELX_LEVEL_NS
