// The huge-length plan: the split of the length, the quadratic-phase twiddle
// table, the set-up that commits the two sub-descriptors, and the release
// (one copy per level, one template over the precision).
//
// Split: a power of two 2^k goes to 2^(k/2) x 2^(k - k/2). Any other length
// is factored into primes (2, then 3, then trial division by 6i - 1 and
// 6i + 1 up to the rounded-up square root of what is left), and the factors
// are dealt greedily from the largest: a factor joins the first product m
// while m has not overtaken the second product l and m stays within the
// rounded-up square root of N; else it joins l. n1 = min(m, l). Only the
// prime factors are tried, no search over all divisors; a prime length has
// no split.
#include <cstdint>
#include <new>

#include "src/descriptor/descriptor_slots.h"
#include "src/descriptor/level_api.h"
#include "src/drivers/huge/huge_api.h"
#include "src/drivers/huge/huge_traits.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

int64_t huge_ceil_sqrt(int64_t x) {
  constexpr int64_t kCap = (int64_t{1} << 32) - 1;
  int64_t i = static_cast<int64_t>(std::sqrt(static_cast<double>(x)));
  if (i >= kCap) return i;
  uint64_t q = static_cast<uint64_t>(i) * static_cast<uint64_t>(i);
  while (i < kCap && q < static_cast<uint64_t>(x)) {
    q += 2 * static_cast<uint64_t>(i) + 1;
    ++i;
  }
  return i;
}

bool huge_split(int64_t n, int64_t log2_n, int64_t* n1, int64_t* n2) {
  int64_t c = 1;
  if (log2_n >= 0 && log2_n < 63 && n == (int64_t{1} << log2_n)) {
    c = int64_t{1} << (log2_n >> 1);
  } else {
    const int64_t root = huge_ceil_sqrt(n);
    int64_t factors[64];
    int count = 0;
    int64_t rest = n;
    for (const int64_t p : {int64_t{2}, int64_t{3}}) {
      while (rest % p == 0 && count < 64) {
        rest /= p;
        factors[count++] = p;
      }
    }
    int64_t r = huge_ceil_sqrt(rest);
    for (int64_t q = 5; r >= 5 && q <= r && count < 64; q += 6) {
      for (const int64_t t : {q, q + 2}) {
        while (rest % t == 0 && count < 64) {
          rest /= t;
          factors[count++] = t;
          r = huge_ceil_sqrt(rest);
        }
      }
    }
    if (rest > 1 && count < 64) factors[count++] = rest;
    int64_t m = 1, l = 1;
    for (int i = count - 1; i >= 0; --i) {
      const int64_t f = factors[i];
      if (l >= m && m <= root / f) {
        m *= f;
      } else {
        l *= f;
      }
    }
    c = m < l ? m : l;
  }
  if (c <= 1) return false;
  const int64_t other = static_cast<int64_t>(static_cast<uint64_t>(n) / static_cast<uint64_t>(c));
  *n1 = c < other ? c : other;
  *n2 = c < other ? other : c;
  return true;
}

int64_t huge_padded_d(int64_t n) { return huge_padded<double>(n); }
int64_t huge_padded_s(int64_t n) { return huge_padded<float>(n); }

namespace {

// m^2 mod 4N without overflow for any m and N below 2^62.
int64_t square_mod(int64_t m, int64_t four_n) {
  const unsigned __int128 square = static_cast<unsigned __int128>(m) * static_cast<unsigned __int128>(m);
  return static_cast<int64_t>(square % static_cast<unsigned __int128>(four_n));
}

// The quadratic-phase table of n1 + n2 entries behind M mirrored ones; null
// when it cannot be allocated.
template <class T>
T* build_twiddles(int64_t n1, int64_t n2) {
  constexpr int64_t kM = HugePrecision<T>::kMirrors;
  const int64_t entries = n1 + n2 + kM;
  auto* table = static_cast<T*>(svc_alloc(static_cast<uint64_t>(entries) * 2 * sizeof(T), 64));
  if (table == nullptr) return nullptr;
  const int64_t n = n1 * n2;
  const double step = 6.283185307179586476925286766559 / (4.0 * static_cast<double>(n));
  T* w0 = table + 2 * kM;
  for (int64_t m = 0; m < n1 + n2; ++m) {
    HugePrecision<T>::entry(step * static_cast<double>(square_mod(m, 4 * n)), w0 + 2 * m);
    if (m >= 1 && m <= kM) {
      w0[-2 * m] = w0[2 * m];
      w0[-2 * m + 1] = w0[2 * m + 1];
    }
  }
  return table;
}

template <class T>
void release_plan(HugePlan* plan) {
  if (plan->col_desc != nullptr) plan->col_desc->destroy_fn(plan->col_desc);
  if (plan->row_desc != nullptr && plan->row_desc != plan->col_desc)
    plan->row_desc->destroy_fn(plan->row_desc);
  if (plan->twiddles != nullptr) svc_free(plan->twiddles);
  if (plan->work != nullptr) svc_free(plan->work);
  plan->~HugePlan();
  svc_free(plan);
}

// A sub-descriptor of length n: created, marked internal, limited to one
// thread and committed through its own commit operation.
template <class T>
int32_t make_sub(Descriptor** sub, int64_t n) {
  const int32_t created =
      __is_same(T, double) ? desc_create_1d_complex_d(sub, n) : desc_create_1d_complex_s(sub, n);
  if (created != PELX_STATUS_OK) return created;
  (*sub)->thread_limit = 1;
  (*sub)->state_flags |= kStateHugeSubDesc;
  return (*sub)->methods->commit(*sub);
}

// A committed sub-descriptor is usable when it has a per-dimension entry or
// its own compute entry in each direction.
template <class T>
bool sub_usable(const Descriptor* sub) {
  using S = DescriptorSlots<T>;
  return (sub->*S::compute_fwd_1d != nullptr || sub->compute_fwd != nullptr) &&
         (sub->*S::compute_bwd_1d != nullptr || sub->compute_bwd != nullptr);
}

template <class T>
int32_t setup(Descriptor* node, DescriptorFn release) {
  int64_t n1 = 0, n2 = 0;
  if (!huge_split(node->first_length, node->length_order, &n1, &n2)) return PELX_HUGE_NO_SPLIT;

  void* record = svc_alloc(sizeof(HugePlan), 64);
  if (record == nullptr) return PELX_STATUS_NO_MEMORY;
  auto* plan = new (record) HugePlan{};
  plan->n1 = n1;
  plan->n2 = n2;
  plan->ld1 = huge_padded<T>(n1);
  plan->ld2 = huge_padded<T>(n2);
  plan->avoid = node->workspace == PELX_POLICY_AVOID ? 1 : 0;
  // The work matrix serves only the route that does not avoid workspace.
  if (plan->avoid == 0) {
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(n1), static_cast<uint64_t>(plan->ld2) * 2 * sizeof(T),
                               &bytes) ||
        (plan->work = svc_alloc(bytes, 4096)) == nullptr) {
      release_plan<T>(plan);
      return PELX_STATUS_NO_MEMORY;
    }
  }
  plan->twiddles = build_twiddles<T>(n1, n2);
  if (plan->twiddles == nullptr) {
    release_plan<T>(plan);
    return PELX_STATUS_NO_MEMORY;
  }
  // From here on the node owns the plan: a refusal leaves it attached, and
  // the node's next uncommit releases it.
  node->huge_plan = plan;
  node->huge_release_fn = release;

  int32_t status = make_sub<T>(&plan->col_desc, n1);
  if (status != PELX_STATUS_OK) return status;
  if (n1 == n2) {
    plan->row_desc = plan->col_desc;
  } else {
    status = make_sub<T>(&plan->row_desc, n2);
    if (status != PELX_STATUS_OK) return status;
  }
  for (Descriptor* sub : {plan->col_desc, plan->row_desc}) {
    if (sub->huge_plan != nullptr) static_cast<HugePlan*>(sub->huge_plan)->avoid = 0;
    // A method that leaves neither entry cannot serve as a factor.
    if (!sub_usable<T>(sub)) return PELX_STATUS_INTERNAL;
  }
  return PELX_STATUS_OK;
}

template <class T>
void release(Descriptor* node) {
  if (node->huge_plan == nullptr) return;
  release_plan<T>(static_cast<HugePlan*>(node->huge_plan));
  node->huge_plan = nullptr;
}

}  // namespace

void huge_release_d(Descriptor* node) { release<double>(node); }
void huge_release_s(Descriptor* node) { release<float>(node); }
int32_t huge_setup_d(Descriptor* node, Descriptor*) { return setup<double>(node, huge_release_d); }
int32_t huge_setup_s(Descriptor* node, Descriptor*) { return setup<float>(node, huge_release_s); }

}  // namespace pelx::PELX_LEVEL_NS
