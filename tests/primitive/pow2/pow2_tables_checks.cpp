// Checks of the power-of-two table builders, compiled once per level like the
// library's own per-level sources, so each level's stage plan is checked at
// compile time (levels 6 and 7 never run on an AVX2 host) and each level's
// builders at run time. Free of GoogleTest and of C++ library templates: a
// per-level object may only define symbols of its own level namespace.
//
// The expected layouts are modelled here from the tables' definitions (stage
// radices per level family, record widths, two-level thresholds), not from
// the library's plan header; values are checked against long-double cos and
// sin.
#include "tests/primitive/pow2/pow2_tables_checks.h"

#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_plan.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// ---- stage plans: the radices of every order that reaches the builders ----

struct PlanRow {
  int32_t order;
  const char* radices;  // first stage included
};
struct PlanFamily {
  const PlanRow* rows;
  int32_t count;
};
template <int N>
constexpr PlanFamily family(const PlanRow (&rows)[N]) {
  return {rows, N};
}

constexpr PlanRow kPlanSseD[] = {{6, "88"},     {7, "448"},    {8, "488"},    {9, "888"},
                                 {10, "4848"},  {11, "8848"},  {12, "8888"},  {13, "88448"},
                                 {14, "88848"}, {15, "88888"}, {16, "888448"}};
constexpr PlanRow kPlanAvxD[] = {{7, "844"},     {8, "884"},       {9, "888"},     {10, "8844"},
                                 {11, "48444"},  {12, "444444"},   {13, "48884"},  {14, "4444444"},
                                 {15, "488484"}, {16, "44444444"}, {17, "4884844"}};
constexpr PlanRow kPlanWideD[] = {{7, "844"},   {8, "884"},    {9, "888"},    {10, "8844"},  {11, "8884"},
                                  {12, "8888"}, {13, "88844"}, {14, "88884"}, {15, "88888"}, {16, "888844"}};
constexpr PlanRow kPlanSseS[] = {{6, "444"},    {7, "448"},     {8, "488"},     {9, "4448"},
                                 {10, "4488"},  {11, "4888"},   {12, "44488"},  {13, "44888"},
                                 {14, "48888"}, {15, "444888"}, {16, "448888"}, {17, "488888"}};
constexpr PlanRow kPlanAvxS[] = {{7, "448"},      {8, "4444"},      {9, "4484"},      {10, "4488"},
                                 {11, "44844"},   {12, "444444"},   {13, "448444"},   {14, "4444444"},
                                 {15, "4484444"}, {16, "44444444"}, {17, "44844444"}, {18, "444444444"}};
constexpr PlanRow kPlanWideS[] = {{8, "4444"},    {9, "4484"},    {10, "4488"},   {11, "44844"},
                                  {12, "44884"},  {13, "44888"},  {14, "448844"}, {15, "448884"},
                                  {16, "448888"}, {17, "4488844"}};

constexpr PlanFamily kPlanD = PELX_FAMILY_SSE   ? family(kPlanSseD)
                              : PELX_FAMILY_AVX ? family(kPlanAvxD)
                                                : family(kPlanWideD);
constexpr PlanFamily kPlanS = PELX_FAMILY_SSE   ? family(kPlanSseS)
                              : PELX_FAMILY_AVX ? family(kPlanAvxS)
                                                : family(kPlanWideS);

template <class T>
constexpr bool plan_matches(PlanFamily f) {
  for (int32_t i = 0; i < f.count; ++i) {
    const Pow2StagePlan plan = pow2_stage_plan<T>(f.rows[i].order);
    int32_t c = 0;
    for (; f.rows[i].radices[c] != 0; ++c) {
      if (c >= plan.count || plan.bits[c] != (f.rows[i].radices[c] == '8' ? 3 : 2)) return false;
    }
    if (c != plan.count) return false;
  }
  return true;
}
static_assert(plan_matches<double>(kPlanD), "double stage plan of this level differs from its radices table");
static_assert(plan_matches<float>(kPlanS), "single stage plan of this level differs from its radices table");

// Record width: one vector register of the level, or h / radix when a stage
// has fewer butterflies; the single-precision AVX-512 tables leave 8 floats
// after the span-16 section.
constexpr int64_t kWidthD = PELX_FAMILY_SSE ? 2 : PELX_FAMILY_AVX ? 4 : 8;
constexpr int64_t kWidthS = 2 * kWidthD;
static_assert(pow2_record_width<double>(int64_t{1} << 16, 3) == kWidthD, "double record width of this level");
static_assert(pow2_record_width<float>(int64_t{1} << 16, 3) == kWidthS, "single record width of this level");
static_assert(pow2_record_width<float>(16, 2) == 4 && pow2_record_width<double>(16, 3) == 2,
              "narrow stages take h / radix");
static_assert(pow2_section_padding<float>(16) == (PELX_FAMILY_AVX512 ? 8 : 0) &&
                  pow2_section_padding<double>(16) == 0 && pow2_section_padding<float>(64) == 0,
              "only the single AVX-512 span-16 section is padded");
// Single AVX-512 order 8: the span-16 section (24 floats) and its gap put
// the third stage at float 32.
static_assert(!PELX_FAMILY_AVX512 || pow2_section_elements(16, 2) + pow2_section_padding<float>(16) == 32,
              "third stage of single AVX-512 order 8 starts at float 32");

template <class T>
constexpr int64_t kWidth = sizeof(T) == 8 ? kWidthD : kWidthS;
template <class T>
int64_t record_width(int64_t h, int64_t radix) {
  return h / radix < kWidth<T> ? h / radix : kWidth<T>;
}
template <class T>
int64_t gap_after(int64_t h) {
  return (PELX_FAMILY_AVX512 && sizeof(T) == 4 && h == 16) ? 8 : 0;
}

// ---- reporting and memory ----

struct Report {
  int failures;
  char* message;
  size_t capacity;

  __attribute__((format(printf, 2, 3))) void fail(const char* format, ...) {
    if (failures++ != 0) return;
    const int used = snprintf(message, capacity, "level %d: ", PELX_LEVEL);
    va_list args;
    va_start(args, format);
    vsnprintf(message + used, capacity - static_cast<size_t>(used), format, args);
    va_end(args);
  }
};

constexpr unsigned char kCanary = 0xA5;

// A 64-byte aligned block filled with the canary byte.
struct Block {
  unsigned char* bytes;
  int64_t size;

  explicit Block(int64_t n) : bytes(nullptr), size((n + 63) / 64 * 64) {
    bytes = static_cast<unsigned char*>(aligned_alloc(64, static_cast<size_t>(size)));
    if (bytes != nullptr) memset(bytes, kCanary, static_cast<size_t>(size));
  }
  ~Block() { free(bytes); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  template <class P>
  P* as() const {
    return reinterpret_cast<P*>(bytes);
  }
  // Whether bytes [from, size) still hold the canary.
  bool intact_from(int64_t from) const {
    for (int64_t i = from; i < size; ++i)
      if (bytes[i] != kCanary) return false;
    return true;
  }
};

bool same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

// Unit roundoff of the precision.
template <class T>
constexpr long double kUnit = sizeof(T) == 8 ? 0x1p-53L : 0x1p-24L;

// |got - want| <= ulps units of roundoff relative to |want|.
template <class T>
bool near(T got, long double want, long double ulps) {
  return fabsl(static_cast<long double>(got) - want) <= ulps * kUnit<T> * fabsl(want);
}

// cos and sin of 2*pi*num/den (0 <= num < den) in long double, the angle
// reduced exactly in integers to at most pi/4 first, so small results keep
// their relative accuracy.
void reference_root(int64_t num, int64_t den, long double* c, long double* s) {
  const int64_t quadrant = 4 * num / den, rest = 4 * num - quadrant * den;  // angle pi/2 * (q + rest/den)
  constexpr long double kHalfPi = 1.570796326794896619231321691639751442L;
  long double cb, sb;
  if (2 * rest <= den) {
    const long double phi = kHalfPi * static_cast<long double>(rest) / static_cast<long double>(den);
    cb = cosl(phi);
    sb = sinl(phi);
  } else {
    const long double phi = kHalfPi * static_cast<long double>(den - rest) / static_cast<long double>(den);
    cb = sinl(phi);
    sb = cosl(phi);
  }
  switch (quadrant) {
    case 0:
      *c = cb;
      *s = sb;
      break;
    case 1:
      *c = -sb;
      *s = cb;
      break;
    case 2:
      *c = -cb;
      *s = -sb;
      break;
    default:
      *c = sb;
      *s = -cb;
      break;
  }
}

// A quarter-wave sine table of the order: the static one (order 10) for
// orders up to 10, else one built by the level's builder into `block`.
template <class T>
const T* sine_of(int32_t order, Block& block, int32_t* sine_order) {
  if (order <= 10) {
    *sine_order = 10;
    return pow2_sine_table<T>();
  }
  *sine_order = order;
  pow2_build_sine_table(order, block.as<T>());
  return block.as<T>();
}

template <class T>
int64_t sine_block_bytes(int32_t order) {
  return order <= 10 ? 64 : int64_t{sizeof(T)} * ((int64_t{1} << order) / 4 + 1);
}

// ---- sine tables ----

template <class T>
void check_static_sine(Report& r, const T* s, const char* name) {
  if (!same_bits(s[0], T(0)) || s[256] != T(1)) r.fail("%s: entries 0 and 256 must be 0 and 1", name);
  for (int k = 1; k < 256; ++k) {
    long double c, want;
    reference_root(k, 1024, &c, &want);
    // Correctly rounded: within half an ulp of the exact value (the
    // long-double reference adds a sliver).
    const T up = nextafter(s[k], T(2));
    const long double half_ulp = (static_cast<long double>(up) - s[k]) / 2;
    if (fabsl(static_cast<long double>(s[k]) - want) > half_ulp * (1 + 0x1p-9L)) {
      r.fail("%s: entry %d = %.17g, sin = %.21Lg (not the nearest)", name, k, static_cast<double>(s[k]),
             want);
      return;
    }
  }
}

// A computed table of the order: values, the end mark 1.0 at entry n/4,
// nothing written behind it, the 64-aligned result.
template <class T>
void check_computed_sine(Report& r, int32_t order, Block& b, const char* name) {
  const int64_t q = (int64_t{1} << order) / 4;
  T* s = b.as<T>();
  T* end = pow2_build_sine_table(order, s);
  const int64_t bytes = int64_t{sizeof(T)} * (q + 1);
  if (reinterpret_cast<unsigned char*>(end) - b.bytes != (bytes + 63) / 64 * 64)
    r.fail("%s order %d: result at byte %td", name, order, reinterpret_cast<unsigned char*>(end) - b.bytes);
  if (!b.intact_from(bytes)) r.fail("%s order %d: written behind entry n/4", name, order);
  if (!same_bits(s[0], T(0)) || s[q] != T(1))
    r.fail("%s order %d: entries 0 and n/4 must be 0 and 1", name, order);
  for (int64_t i = 1; i < q; ++i) {
    long double c, want;
    reference_root(i, 4 * q, &c, &want);
    if (!near(s[i], want, 4)) {
      r.fail("%s order %d: entry %ld = %.17g, sin = %.21Lg", name, order, static_cast<long>(i),
             static_cast<double>(s[i]), want);
      return;
    }
  }
}

void check_sine_tables(Report& r) {
  check_static_sine(r, pow2_sine_table<double>(), "static double table");
  check_static_sine(r, pow2_sine_table<float>(), "static float table");

  // Order 11, the first computed table: entries 0 .. 256 from sin, 257 ..
  // 512 from cos of the complementary angle, with x = 2*pi (as a double) /
  // 2048; the float table is the double one rounded; results 4160 and 2112
  // bytes on.
  {
    Block bd(4160 + 64), bs(2112 + 64);
    double* d = bd.as<double>();
    float* s = bs.as<float>();
    if (reinterpret_cast<unsigned char*>(pow2_build_sine_table(11, d)) != bd.bytes + 4160)
      r.fail("double order 11: result not 4160 bytes on");
    if (reinterpret_cast<unsigned char*>(pow2_build_sine_table(11, s)) != bs.bytes + 2112)
      r.fail("float order 11: result not 2112 bytes on");
    const double x = 6.283185307179586 / 2048;
    for (int i = 0; i <= 512; ++i) {
      const double want = i <= 256 ? sin(i * x) : cos((512 - i) * x);
      if (!same_bits(d[i], want))
        r.fail("double order 11: entry %d is not %s", i, i <= 256 ? "sin(i x)" : "cos((512-i) x)");
      if (!same_bits(s[i], static_cast<float>(want)))
        r.fail("float order 11: entry %d is not the double rounded", i);
    }
    if (d[512] != 1.0 || s[512] != 1.0f) r.fail("order 11: entry 512 is not 1");
  }

  for (int32_t order = 11; order <= 20; ++order) {
    const int64_t q = (int64_t{1} << order) / 4;
    Block bd(8 * (q + 1) + 64), bs(4 * (q + 1) + 64), bd2(8 * (2 * q + 1) + 64);
    check_computed_sine<double>(r, order, bd, "double table");
    check_computed_sine<float>(r, order, bs, "float table");
    // Floats are the doubles rounded; the table of the next order holds this
    // one at its even entries, bit for bit.
    const double* d = bd.as<double>();
    const float* s = bs.as<float>();
    pow2_build_sine_table(order + 1, bd2.as<double>());
    for (int64_t i = 0; i <= q; ++i) {
      if (!same_bits(s[i], static_cast<float>(d[i]))) {
        r.fail("float order %d: entry %ld is not the double entry rounded", order, static_cast<long>(i));
        break;
      }
      if (!same_bits(bd2.as<double>()[2 * i], d[i])) {
        r.fail("double order %d: entry %ld differs from entry %ld of order %d", order, static_cast<long>(i),
               static_cast<long>(2 * i), order + 1);
        break;
      }
    }
  }
}

// ---- bit reversal and swap pairs ----

int64_t reverse_bits(int64_t v, int32_t bits) {
  int64_t out = 0;
  for (int32_t i = 0; i < bits; ++i) out |= ((v >> i) & 1) << (bits - 1 - i);
  return out;
}

bool ends_at(const void* result, const Block& b, int64_t bytes) {
  return static_cast<const unsigned char*>(result) == b.bytes + (bytes + 63) / 64 * 64;
}

void check_bitrev_table(Report& r) {
  static const int32_t kOrder6[17] = {0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30, 0};
  {
    Block b(256);
    if (!ends_at(pow2_build_bitrev_table(6, b.bytes), b, 128))
      r.fail("bitrev order 6: result not 128 bytes on");
    if (memcmp(b.bytes, kOrder6, sizeof kOrder6) != 0) r.fail("bitrev order 6: entries differ");
  }
  for (int32_t order = 0; order < 2; ++order) {
    Block b(64);
    if (pow2_build_bitrev_table(order, b.bytes) != b.bytes || !b.intact_from(0))
      r.fail("bitrev order %d: must write nothing and return its destination", order);
  }
  for (int32_t order = 2; order <= 20; ++order) {
    const int64_t q = (int64_t{1} << order) / 4;
    Block b(4 * (q + 1) + 64);
    const int32_t* t = b.as<int32_t>();
    if (!ends_at(pow2_build_bitrev_table(order, b.bytes), b, 4 * (q + 1)))
      r.fail("bitrev order %d: result not at the 64-byte boundary behind entry n/4", order);
    for (int64_t i = 0; i < q; ++i) {
      if (t[i] != 2 * reverse_bits(i, order - 2)) {
        r.fail("bitrev order %d: entry %ld = %d", order, static_cast<long>(i), t[i]);
        break;
      }
    }
    if (t[q] != 0) r.fail("bitrev order %d: no end mark at entry n/4", order);
    if (!b.intact_from(4 * (q + 1))) r.fail("bitrev order %d: written behind the end mark", order);
  }
}

// The list over m bits at `list` (2^m + 1 entries): the pairs in increasing
// l, the 0 at entry 2^m - 2^ceil(m/2), the self-reversed l in decreasing
// order, the final 0; and replaying its exchanges on 0 .. 2^m - 1 gives the
// bit-reversal permutation.
void check_swap_list(Report& r, const int32_t* list, int32_t m, const char* what, int32_t order) {
  const int64_t e = int64_t{1} << m, self = (int64_t{1} << ((m + 1) / 2)) - 1, mark = e - self - 1;
  int64_t* perm = static_cast<int64_t*>(malloc(sizeof(int64_t) * static_cast<size_t>(e)));
  if (perm == nullptr) {
    r.fail("out of memory");
    return;
  }
  for (int64_t i = 0; i < e; ++i) perm[i] = i;
  int64_t last = 0;
  for (int64_t i = 0; i < mark; i += 2) {
    const int64_t a = list[i] / 4, b = list[i + 1] / 4;
    if (list[i] % 4 != 0 || list[i + 1] % 4 != 0 || a <= last || b <= a || b >= e ||
        reverse_bits(a, m) != b) {
      r.fail("%s order %d: bad pair %d, %d at entry %ld", what, order, list[i], list[i + 1],
             static_cast<long>(i));
      free(perm);
      return;
    }
    last = a;
    const int64_t t = perm[a];
    perm[a] = perm[b];
    perm[b] = t;
  }
  if (list[mark] != 0) r.fail("%s order %d: no 0 at entry %ld", what, order, static_cast<long>(mark));
  for (int64_t i = mark + 1, l = e; i < e; ++i) {  // decreasing towards entry 2^m - 1
    const int64_t v = list[i] / 4;
    if (list[i] % 4 != 0 || v >= l || v < 1 || reverse_bits(v, m) != v) {
      r.fail("%s order %d: bad self-reversed entry %d at %ld", what, order, list[i], static_cast<long>(i));
      break;
    }
    l = v;
  }
  if (list[e] != 0) r.fail("%s order %d: no final 0", what, order);
  for (int64_t i = 0; i < e; ++i) {
    if (perm[i] != reverse_bits(i, m)) {
      r.fail("%s order %d: the exchanges do not reverse position %ld", what, order, static_cast<long>(i));
      break;
    }
  }
  free(perm);
}

void check_swap_pairs(Report& r) {
  // Whole form: the examples over 2 and 3 bits, then every order to 20.
  static const int32_t kOver2[5] = {4, 8, 0, 12, 0};
  static const int32_t kOver3[9] = {4, 16, 12, 24, 0, 28, 20, 8, 0};
  {
    Block b2(128), b3(128);
    if (!ends_at(pow2_build_swap_pairs(4, b2.bytes), b2, 20) || memcmp(b2.bytes, kOver2, sizeof kOver2) != 0)
      r.fail("whole form order 4 differs");
    if (!ends_at(pow2_build_swap_pairs(5, b3.bytes), b3, 36) || memcmp(b3.bytes, kOver3, sizeof kOver3) != 0)
      r.fail("whole form order 5 differs");
  }
  for (int32_t order = 0; order < 2; ++order) {
    Block b(64);
    if (pow2_build_swap_pairs(order, b.bytes) != b.bytes || !b.intact_from(0))
      r.fail("whole form order %d: must write nothing and return its destination", order);
  }
  for (int32_t order = 2; order <= 20; ++order) {
    const int64_t e = int64_t{1} << (order - 2);
    Block b(4 * (e + 1) + 64);
    if (!ends_at(pow2_build_swap_pairs(order, b.bytes), b, 4 * (e + 1)))
      r.fail("whole form order %d: result not at the 64-byte boundary behind the list", order);
    check_swap_list(r, b.as<int32_t>(), order - 2, "whole form", order);
    if (!b.intact_from(4 * (e + 1))) r.fail("whole form order %d: written behind the list", order);
  }

  // Split form: order 12, b = 5 gives the offsets 0, 64, 32, 96 and a list
  // of 257 entries over 8 bits (120 pairs, a 0, 15 self-reversed, a 0).
  {
    Block b(2048);
    const int32_t* t = b.as<int32_t>();
    if (!ends_at(pow2_build_swap_pairs(12, 5, b.bytes), b, 4 * (4 + 257)))
      r.fail("split form 12/5: result not at the boundary behind the list");
    if (t[0] != 0 || t[1] != 64 || t[2] != 32 || t[3] != 96) r.fail("split form 12/5: block offsets differ");
    if (t[4 + 240] != 0 || t[4 + 239] == 0 || t[4 + 241] == 0 || t[4 + 256] != 0)
      r.fail("split form 12/5: the list is not 120 pairs, 0, 15 self-reversed, 0");
  }
  for (int32_t w = 1; w <= 6; ++w) {
    for (int32_t order = 2 * w; order <= 2 * w + 9; ++order) {
      const int64_t tiles = int64_t{1} << (order - 2 * w), e = int64_t{1} << (2 * w - 2);
      const int64_t bytes = 4 * (tiles + e + 1);
      Block b(bytes + 64);
      const int32_t* t = b.as<int32_t>();
      if (!ends_at(pow2_build_swap_pairs(order, w, b.bytes), b, bytes))
        r.fail("split form %d/%d: result not at the boundary behind the list", order, w);
      for (int64_t i = 0; i < tiles; ++i) {
        if (t[i] != reverse_bits(i, order - 2 * w) << w) {
          r.fail("split form %d/%d: block offset %ld = %d", order, w, static_cast<long>(i), t[i]);
          break;
        }
      }
      check_swap_list(r, t + tiles, 2 * w - 2, "split form list", order);
      if (!b.intact_from(bytes)) r.fail("split form %d/%d: written behind the list", order, w);
    }
  }
}

// ---- twiddle tables ----

// exp(-2*pi*i*num/den) as stored: exact, with the zeros' signs, on the
// axes; else within a few units of roundoff of cos and -sin.
template <class T>
bool twiddle_ok(T re, T im, int64_t num, int64_t den) {
  if ((4 * num) % den == 0) {
    static const T kRe[4] = {T(1), T(0), T(-1), T(-0.0)};
    static const T kIm[4] = {T(-0.0), T(-1), T(-0.0), T(1)};
    const int64_t quadrant = 4 * num / den;
    return same_bits(re, kRe[quadrant]) && same_bits(im, kIm[quadrant]);
  }
  long double c, s;
  reference_root(num, den, &c, &s);
  return near(re, c, 4) && near(im, -s, 4);
}

// Walks the table of the order by the radices of its row: every written
// value, the unwritten gap, the untouched rest; returns the elements
// written.
template <class T>
int64_t check_twiddle_layout(Report& r, const PlanRow& row, const Block& b, const char* name) {
  const T* t = b.as<T>();
  const int64_t n = int64_t{1} << row.order;
  int64_t pos = 0, gaps = 0, h = row.radices[0] - '0';
  for (int32_t s = 1; row.radices[s] != 0; ++s) {
    const int64_t radix = row.radices[s] - '0';
    h *= radix;
    const int64_t w = record_width<T>(h, radix);
    for (int64_t k0 = 0; k0 < h / radix; k0 += w) {
      for (int64_t p = 1; p < radix; ++p, pos += 2 * w) {
        for (int64_t i = 0; i < w; ++i) {
          if (!twiddle_ok(t[pos + i], t[pos + w + i], p * (k0 + i), h)) {
            r.fail("%s order %d, span %ld: w(%ld, %ld) = (%.17g, %.17g) at element %ld", name, row.order,
                   static_cast<long>(h), static_cast<long>(p), static_cast<long>(k0 + i),
                   static_cast<double>(t[pos + i]), static_cast<double>(t[pos + w + i]),
                   static_cast<long>(pos + i));
            return -1;
          }
        }
      }
    }
    const int64_t gap = gap_after<T>(h);
    for (int64_t i = 0; i < gap * int64_t{sizeof(T)}; ++i) {
      if (b.bytes[pos * int64_t{sizeof(T)} + i] != kCanary) {
        r.fail("%s order %d: the gap after span %ld is written", name, row.order, static_cast<long>(h));
        break;
      }
    }
    pos += gap;
    gaps += gap;
  }
  if (h != n) r.fail("%s order %d: the radices do not multiply to n", name, row.order);
  if (!b.intact_from(pos * int64_t{sizeof(T)}))
    r.fail("%s order %d: written behind the last section", name, row.order);
  return pos - gaps;
}

template <class T>
void check_twiddles(Report& r) {
  const PlanFamily f = sizeof(T) == 8 ? kPlanD : kPlanS;
  const char* name = sizeof(T) == 8 ? "double twiddles" : "float twiddles";
  for (int32_t i = 0; i < f.count; ++i) {
    const PlanRow& row = f.rows[i];
    const int64_t n = int64_t{1} << row.order, bytes = 2 * int64_t{sizeof(T)} * n;
    Block sine_block(sine_block_bytes<T>(row.order)), next_block(sine_block_bytes<T>(row.order + 1));
    int32_t sine_order = 0, next_order = 0;
    const T* sine = sine_of<T>(row.order, sine_block, &sine_order);
    const T* next = sine_of<T>(row.order + 1, next_block, &next_order);
    Block b(bytes + 256), b2(bytes + 256);
    if (static_cast<unsigned char*>(pow2_build_twiddles(row.order, sine, sine_order, b.bytes)) !=
        b.bytes + bytes)
      r.fail("%s order %d: result not 2n elements on", name, row.order);
    const int64_t written = check_twiddle_layout<T>(r, row, b, name);
    if (written >= 0 && written != 2 * (n - (row.radices[0] - '0')))
      r.fail("%s order %d: %ld elements written", name, row.order, static_cast<long>(written));
    if (PELX_FAMILY_SSE && sizeof(T) == 8 &&
        ((row.order == 6 && written != 112) || (row.order == 7 && written != 248)))
      r.fail("%s order %d: %ld doubles", name, row.order, static_cast<long>(written));
    // From a sine table of twice the points (the real-data case): the same
    // layout and angles; above order 10 bit for bit the same values.
    if (next_order == sine_order) continue;
    if (static_cast<unsigned char*>(pow2_build_twiddles(row.order, next, next_order, b2.bytes)) !=
        b2.bytes + bytes)
      r.fail("%s order %d from sine order %d: result not 2n elements on", name, row.order, next_order);
    if (row.order >= 11) {
      if (memcmp(b.bytes, b2.bytes, static_cast<size_t>(b.size)) != 0)
        r.fail("%s order %d: the table from sine order %d differs", name, row.order, next_order);
    } else {
      check_twiddle_layout<T>(r, row, b2, name);
    }
  }
}

// ---- real-data recombination tables ----

template <class T>
struct RealCase;
template <>
struct RealCase<double> {
  static constexpr int32_t kTwoPart = PELX_FAMILY_AVX512 ? 99 : PELX_LEVEL_IS_SSE42 ? 19 : 17;
  static constexpr int64_t kFine = 512;
  // Pair block of k = 2b+1, 2b+2: the two real parts, then the two imaginary.
  static void pair(const double* t, int64_t k, double* x, double* y) {
    const int64_t b = (k - 1) / 2, lane = (k - 1) % 2;
    *x = t[4 * b + lane];
    *y = t[4 * b + 2 + lane];
  }
};
template <>
struct RealCase<float> {
  static constexpr int32_t kTwoPart = PELX_FAMILY_AVX512 ? 99 : PELX_LEVEL_IS_SSE42 ? 21 : 19;
  static constexpr int64_t kFine = 1024;
  // Pair block: k = 2b+2 as (re, im), then k = 2b+1.
  static void pair(const float* t, int64_t k, float* x, float* y) {
    const int64_t b = (k - 1) / 2, lane = (k - 1) % 2;
    *x = t[4 * b + 2 - 2 * lane];
    *y = t[4 * b + 3 - 2 * lane];
  }
};

// Entry k read from a one-level table (pair blocks, or interleaved at the
// AVX-512 levels).
template <class T>
void one_level_entry(const T* t, int64_t k, T* x, T* y) {
  if (PELX_FAMILY_AVX512) {
    *x = t[2 * (k - 1)];
    *y = t[2 * (k - 1) + 1];
  } else {
    RealCase<T>::pair(t, k, x, y);
  }
}

// Backward entry of k of N = 4q: (cos, -sin), exact at k = q.
template <class T>
bool root_ok(T x, T y, int64_t k, int64_t q) {
  if (k == q) return same_bits(x, T(0)) && y == T(-1);
  if (k == 0) return x == T(1) && same_bits(y, T(-0.0));
  long double c, s;
  reference_root(k, 4 * q, &c, &s);
  return near(x, c, 4) && near(y, -s, 4);
}

template <class T>
void check_real_order(Report& r, int32_t a) {
  using C = RealCase<T>;
  const char* name = sizeof(T) == 8 ? "double real tables" : "float real tables";
  const int64_t q = (int64_t{1} << a) / 4;
  const bool two_part = a >= C::kTwoPart;
  const int64_t entries = two_part ? C::kFine + q / C::kFine : q;
  const int64_t bytes = 2 * int64_t{sizeof(T)} * entries;
  Block sine_block(sine_block_bytes<T>(a));
  int32_t sine_order = 0;
  const T* sine = sine_of<T>(a, sine_block, &sine_order);
  Block b(2 * bytes + 256);
  void* const mid = pow2_build_real_twiddles_fwd(a, sine, sine_order, b.bytes);
  if (mid != b.bytes + bytes) {
    r.fail("%s order %d: forward table of %td bytes, want %ld", name, a,
           static_cast<unsigned char*>(mid) - b.bytes, static_cast<long>(bytes));
    return;
  }
  if (pow2_build_real_twiddles_bwd(a, sine, sine_order, mid) != b.bytes + 2 * bytes)
    r.fail("%s order %d: backward table not of the forward one's size", name, a);
  if (!b.intact_from(2 * bytes)) r.fail("%s order %d: written behind the backward table", name, a);
  const T* fwd = b.as<T>();
  const T* bwd = reinterpret_cast<const T*>(b.bytes + bytes);

  if (two_part) {
    if (memcmp(fwd, bwd, static_cast<size_t>(bytes)) != 0)
      r.fail("%s order %d: two-level tables differ", name, a);
    for (int64_t k = 1; k <= C::kFine; ++k) {
      T x, y;
      C::pair(bwd, k, &x, &y);
      if (!root_ok(x, y, k, q)) {
        r.fail("%s order %d: fine entry %ld = (%.17g, %.17g)", name, a, static_cast<long>(k),
               static_cast<double>(x), static_cast<double>(y));
        return;
      }
    }
    const T* coarse = reinterpret_cast<const T*>(b.bytes + bytes + 8192);
    for (int64_t c = 0; c < q / C::kFine; ++c) {
      if (!root_ok(coarse[2 * c], coarse[2 * c + 1], c * C::kFine, q)) {
        r.fail("%s order %d: coarse entry %ld", name, a, static_cast<long>(c));
        return;
      }
    }
    return;
  }

  for (int64_t k = 1; k <= q; ++k) {
    T x, y, fx, fy;
    one_level_entry(bwd, k, &x, &y);
    one_level_entry(fwd, k, &fx, &fy);
    if (!root_ok(x, y, k, q)) {
      r.fail("%s order %d: backward entry %ld = (%.17g, %.17g)", name, a, static_cast<long>(k),
             static_cast<double>(x), static_cast<double>(y));
      return;
    }
    // Forward: 0.5 cos exactly, 0.5 - 0.5 sin rounded once in double from
    // the table's sine (for floats: from the float sine, then to float).
    const T s = -y;
    const T want_y = static_cast<T>(0.5 - 0.5 * static_cast<double>(s));
    if (!same_bits(fx, static_cast<T>(T(0.5) * x)) || !same_bits(fy, want_y)) {
      r.fail("%s order %d: forward entry %ld = (%.17g, %.17g)", name, a, static_cast<long>(k),
             static_cast<double>(fx), static_cast<double>(fy));
      return;
    }
  }
  // The last twiddle exactly: forward (0, 0).
  T fx, fy;
  one_level_entry(fwd, q, &fx, &fy);
  if (!same_bits(fx, T(0)) || !same_bits(fy, T(0)))
    r.fail("%s order %d: last forward entry not (0, 0)", name, a);
}

template <class T>
void check_real(Report& r) {
  // Order 5: block 0 of the backward table.
  if (!PELX_FAMILY_AVX512) {
    Block sine_block(64), b(1024);
    int32_t so = 0;
    const T* sine = sine_of<T>(5, sine_block, &so);
    pow2_build_real_twiddles_bwd(5, sine, so, b.bytes);
    const T* t = b.as<T>();
    long double c1, s1, c2, s2;
    reference_root(1, 32, &c1, &s1);
    reference_root(2, 32, &c2, &s2);
    const long double want_d[4] = {c1, c2, -s1, -s2};
    const long double want_s[4] = {c2, -s2, c1, -s1};
    for (int i = 0; i < 4; ++i) {
      if (!near(t[i], sizeof(T) == 8 ? want_d[i] : want_s[i], 4)) {
        r.fail("order 5: element %d of backward block 0 = %.17g", i, static_cast<double>(t[i]));
        break;
      }
    }
  }
  for (int32_t a = 5; a <= 22; ++a) check_real_order<T>(r, a);
}

}  // namespace

int pow2_tables_run_check(int check, char* message, size_t capacity) {
  Report r{0, message, capacity};
  message[0] = 0;
  switch (check) {
    case kPow2CheckSineTables:
      check_sine_tables(r);
      break;
    case kPow2CheckBitrevTable:
      check_bitrev_table(r);
      break;
    case kPow2CheckSwapPairs:
      check_swap_pairs(r);
      break;
    case kPow2CheckTwiddlesD:
      check_twiddles<double>(r);
      break;
    case kPow2CheckTwiddlesS:
      check_twiddles<float>(r);
      break;
    case kPow2CheckRealD:
      check_real<double>(r);
      break;
    case kPow2CheckRealS:
      check_real<float>(r);
      break;
    default:
      r.fail("unknown check %d", check);
      break;
  }
  return r.failures;
}

}  // namespace pelx::PELX_LEVEL_NS
