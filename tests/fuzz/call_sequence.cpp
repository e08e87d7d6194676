#include "tests/fuzz/call_sequence.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pelx.h"
#define PELX_TEST_NO_GTEST 1
#include "tests/support/error_metric.h"
#include "tests/support/packed_real.h"
#include "tests/support/reference_dft.h"

namespace pelx::fuzz {

namespace {

using pelx::test::cld;

// Bounds that keep one input fast: the planned points of a commit, the
// elements one compute may span, the calls of one input.
constexpr int64_t kMaxCommitPoints = int64_t{1} << 16;
constexpr int64_t kMaxElements = int64_t{1} << 16;
constexpr int64_t kMaxSpan = int64_t{1} << 18;
constexpr int kMaxOps = 64;
constexpr int kMaxComputes = 16;
// The shapes the reference checks: points per transform and in all.
constexpr int64_t kOraclePoints = 1024;
constexpr int64_t kOracleTotal = 4096;
constexpr int32_t kMaxRank = 8;
constexpr int32_t kMaxArrayRank = 64;  // a larger rank is not passed (its array would be huge)

[[noreturn]] void report_fault(const std::string& what) {
  std::fprintf(stderr, "pelx fuzz: fault: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// PELX_FUZZ_TRACE=1 prints every call and its answer (to follow a reproducer).
bool tracing() {
  static const bool on = std::getenv("PELX_FUZZ_TRACE") != nullptr;
  return on;
}
template <class... A>
void trace(const char* format, A... a) {
  if (tracing()) std::fprintf(stderr, format, a...);
}

// ---- reading the input ------------------------------------------------------

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t raw32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  double raw64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(byte()) << (8 * i);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  // A value from `table` (mostly), a neighbour of one, or any 32-bit value.
  int32_t pick(const std::vector<int64_t>& table) {
    const uint8_t c = byte();
    if (c >= 0xF0 || table.empty()) return raw32();
    const int64_t v = table[c % table.size()];
    const int64_t w = c < 0xC0 ? v : v + ((c & 1) != 0 ? 1 : -1);
    return static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

const std::vector<int64_t> kLengthTable = {
    1,  2,  3,  4,   5,   6,   7,   8,   9,    11,   12,   13, 15, 16,    17,    25,        31,       32,
    33, 64, 96, 100, 127, 128, 168, 256, 1000, 1024, 4096, 0,  -1, 65536, 65537, INT32_MAX, INT32_MIN};
const std::vector<int64_t> kSmallTable = {0,  1,  2,  3,  4,   5,    7,         8,        16,
                                          17, -1, -2, 64, 100, 1000, INT32_MAX, INT32_MIN};
const std::vector<int64_t> kParameters = {0,  1,  2,  3,  7,  8,  9, 10, 11, 14, 15, 17, 18,  19,
                                          21, 22, 23, 26, 27, 28, 6, 16, 24, 25, 29, -1, 1000};
const std::vector<int64_t> kGetParameters = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17,
                                             18, 19, 20, 21, 22, 23, 26, 27, 28, 6,  16, 24, 25, 29, -1};

std::vector<int64_t> values_of(int32_t parameter) {
  switch (parameter) {
    case PELX_CFG_DOMAIN:
      return {PELX_DOMAIN_COMPLEX, PELX_DOMAIN_REAL};
    case PELX_CFG_PRECISION:
      return {PELX_PREC_SINGLE, PELX_PREC_DOUBLE};
    case PELX_CFG_BATCH:
      return {1, 2, 3, 4, 5, 7, 8, 16, 17, 0, -1, INT32_MAX};
    case PELX_CFG_COMPLEX_LAYOUT:
    case PELX_CFG_REAL_LAYOUT:
    case PELX_CFG_CONJ_LAYOUT:
      return {PELX_LAYOUT_INTERLEAVED, PELX_LAYOUT_SPLIT, PELX_LAYOUT_PACKED_REAL, PELX_LAYOUT_RESERVED};
    case PELX_CFG_PLACEMENT:
      return {PELX_PLACE_INPLACE, PELX_PLACE_OUTOFPLACE};
    case PELX_CFG_WORKSPACE:
    case PELX_CFG_DESTROY_INPUT:
      return {PELX_POLICY_ALLOW, PELX_POLICY_AVOID};
    case PELX_CFG_ORDERING:
      return {PELX_ORDER_NATURAL, PELX_ORDER_SCRAMBLED_BWD, PELX_ORDER_RESERVED};
    case PELX_CFG_TRANSPOSE:
      return {PELX_TRANSPOSE_NONE};
    case PELX_CFG_PACKED_FORMAT:
      return {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM, PELX_PACKED_FULL};
    case PELX_CFG_COMMIT_STATE:
      return {PELX_STATE_COMMITTED, PELX_STATE_UNCOMMITTED};
    case PELX_NUMBER_OF_USER_THREADS:
    case PELX_CFG_THREAD_LIMIT:
      return {0, 1, 2, 4, -1};
    default:
      return kSmallTable;
  }
}

// ---- what a descriptor was told ---------------------------------------------

// One side of a transform: element positions offset + t * distance +
// sum idx[d] * stride[d] (C order), in elements of `width` scalars.
struct Side {
  std::vector<int64_t> len, stride;
  int64_t offset = 0, distance = 0, count = 1;
  int width = 1;  // 2: interleaved complex elements
  bool known = true;
};

struct Model {
  PelxDescriptorHandle h = nullptr;
  int32_t precision = 0, domain = 0, rank = 0;
  std::vector<int64_t> len;  // C order
  int64_t batch = 1, distance[2] = {0, 0};
  std::vector<int64_t> strides[2];  // offset, then C order
  bool strides_known[2] = {false, false};
  int32_t placement = PELX_PLACE_INPLACE, complex_layout = PELX_LAYOUT_INTERLEAVED;
  int32_t conj_layout = PELX_LAYOUT_PACKED_REAL, packed_format = PELX_PACKED_CCS;
  int32_t ordering = PELX_ORDER_NATURAL, destroy_input = PELX_POLICY_AVOID;
  double scale[2] = {1.0, 1.0};  // forward, backward
  bool live() const { return h != nullptr; }
  bool single() const { return precision == PELX_PREC_SINGLE; }
  bool real() const { return domain == PELX_DOMAIN_REAL; }
  bool split() const { return !real() && complex_layout == PELX_LAYOUT_SPLIT; }
  bool in_place() const { return placement == PELX_PLACE_INPLACE; }
  int64_t points() const {
    int64_t p = 1;
    for (int64_t v : len) p *= v;
    return p;
  }
};

// Product of the lengths; -1 when it overflows or a length is below 1.
int64_t product(const std::vector<int64_t>& len) {
  int64_t p = 1;
  for (int64_t v : len) {
    if (v < 1 || __builtin_mul_overflow(p, v, &p)) return -1;
  }
  return p;
}

// Lengths of the conjugate-even side of a real transform (last dimension
// halved), or of its packed rows.
Side conj_side(const Model& m) {
  Side s;
  s.len = m.len;
  if (m.conj_layout == PELX_LAYOUT_INTERLEAVED) {
    s.len.back() = s.len.back() / 2 + 1;
    s.width = 2;
    return s;
  }
  const int32_t f = m.packed_format;
  if (m.conj_layout != PELX_LAYOUT_PACKED_REAL || m.rank > 2 ||
      (f != PELX_PACKED_CCS && f != PELX_PACKED_PACK && f != PELX_PACKED_PERM)) {
    s.known = false;
    return s;
  }
  for (int64_t& v : s.len) v = test::packed_length(f, v);
  return s;
}

// The side a compute reads (input) or writes.
Side side_of(const Model& m, bool forward, bool input) {
  Side s;
  const bool real_side = m.real() && (forward == input);
  if (!m.real()) {
    s.len = m.len;
    s.width = m.split() ? 1 : 2;
  } else if (real_side) {
    s.len = m.len;
  } else {
    s = conj_side(m);
  }
  // In place, complex data and packed real storage take the input strides,
  // distance and offset for both sides; conjugate-even complex storage has
  // its own on each side.
  const bool input_layout = m.in_place() && (!m.real() || m.conj_layout != PELX_LAYOUT_INTERLEAVED);
  const int which = (input || input_layout) ? 0 : 1;
  if (!m.strides_known[which]) s.known = false;
  if (!s.known) return s;
  s.offset = m.strides[which][0];
  s.stride.assign(m.strides[which].begin() + 1, m.strides[which].end());
  s.distance = m.distance[which];
  s.count = m.batch;
  return s;
}

// Lowest and highest element position of a side; false when it cannot be
// represented or is too wide for a quick run.
bool span_of(const Side& s, int64_t* lo, int64_t* hi) {
  __int128 a = s.offset, b = s.offset;
  const __int128 t = static_cast<__int128>(s.count - 1) * s.distance;
  (t < 0 ? a : b) += t;
  for (size_t d = 0; d < s.len.size(); ++d) {
    const __int128 step = static_cast<__int128>(s.len[d] - 1) * s.stride[d];
    (step < 0 ? a : b) += step;
  }
  // The buffer runs from the first element or the lowest position,
  // whichever is lower.
  if (std::max<__int128>(b, 0) - std::min<__int128>(a, 0) + 1 > kMaxSpan) return false;
  *lo = static_cast<int64_t>(a);
  *hi = static_cast<int64_t>(b);
  return true;
}

// Every element position of a side, transform by transform, each in C order.
std::vector<int64_t> positions(const Side& s) {
  const int64_t n = product(s.len);
  std::vector<int64_t> p;
  p.reserve(static_cast<size_t>(n * s.count));
  std::vector<int64_t> idx(s.len.size(), 0);
  for (int64_t t = 0; t < s.count; ++t) {
    std::fill(idx.begin(), idx.end(), 0);
    for (int64_t f = 0; f < n; ++f) {
      int64_t at = s.offset + t * s.distance;
      for (size_t d = 0; d < idx.size(); ++d) at += idx[d] * s.stride[d];
      p.push_back(at);
      for (size_t d = idx.size(); d-- > 0;) {
        if (++idx[d] < s.len[d]) break;
        idx[d] = 0;
      }
    }
  }
  return p;
}

// ---- buffers ----------------------------------------------------------------

// One heap block of exactly `count` scalars, first filled with a marker; the
// library is handed `base()`, which may lie inside the block when a layout
// reaches below its first element.
template <class T>
struct Block {
  std::unique_ptr<T[]> data;
  int64_t count = 0, origin = 0;  // scalars; base() = data + origin
  T* base() const { return data.get() + origin; }
};

template <class T>
T marker() {
  return std::numeric_limits<T>::quiet_NaN();
}
template <class T>
bool is_marker(T v) {
  const T m = marker<T>();
  return std::memcmp(&v, &m, sizeof v) == 0;
}

uint64_t g_seed = 1;
double next_value() {
  g_seed = g_seed * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(static_cast<int64_t>(g_seed >> 11) % 2001 - 1000) / 1000.0;
}

// ---- one run ----------------------------------------------------------------

class Run {
 public:
  void op(Reader& in);
  void finish() {
    for (Model& m : slots_)
      if (m.live()) free_slot(m);
  }

 private:
  void create(Reader& in, Model& m);
  void set_int(Reader& in, Model& m);
  void set_scale(Reader& in, Model& m);
  void set_strides(Reader& in, Model& m);
  void set_name(Reader& in, Model& m);
  void get(Reader& in, Model& m);
  void commit(Model& m);
  void compute(Reader& in, Model& m);
  template <class T>
  void compute_typed(Model& m, bool forward, bool null_data);
  void free_slot(Model& m);
  void read_defaults(Model& m);
  std::vector<int64_t> dense_strides(const Model& m, bool conj) const;

  Model slots_[2];
  int computes_ = 0;
  bool oracle_done_ = false;
};

void Run::op(Reader& in) {
  const uint8_t b = in.byte();
  Model& m = slots_[b & 1];
  trace("[%d] ", b & 1);
  switch (static_cast<Op>((b >> 1) % kOpCount)) {
    case kOpCreate:
      return create(in, m);
    case kOpSetInt:
      return set_int(in, m);
    case kOpSetScale:
      return set_scale(in, m);
    case kOpSetStrides:
      return set_strides(in, m);
    case kOpSetName:
      return set_name(in, m);
    case kOpGet:
      return get(in, m);
    case kOpCommit:
      return commit(m);
    case kOpCompute:
      return compute(in, m);
    case kOpFree:
      if ((in.byte() & 1) != 0) {
        if (PelxFreeDescriptor(nullptr) == PELX_STATUS_OK)
          report_fault("free of a null handle address succeeded");
        return;
      }
      if (!m.live()) {
        if (PelxFreeDescriptor(&m.h) == PELX_STATUS_OK) report_fault("free of a null handle succeeded");
        return;
      }
      return free_slot(m);
    case kOpCount:
      break;
  }
}

void Run::free_slot(Model& m) {
  if (PelxFreeDescriptor(&m.h) != PELX_STATUS_OK) report_fault("free of a live descriptor failed");
  if (m.h != nullptr) report_fault("free left the handle set");
  m = Model{};
}

std::vector<int64_t> Run::dense_strides(const Model& m, bool conj) const {
  std::vector<int64_t> len = m.len;
  if (conj && m.real()) len = conj_side(m).len;
  std::vector<int64_t> s(len.size() + 1, 0);
  int64_t step = 1;
  for (size_t d = len.size(); d-- > 0;) {
    s[d + 1] = step;
    step *= std::max<int64_t>(len[d], 1);
  }
  return s;
}

void Run::read_defaults(Model& m) {
  for (int which = 0; which < 2; ++which) {
    std::vector<int32_t> s(static_cast<size_t>(m.rank) + 1);
    const int32_t status =
        PelxGetValue(m.h, which == 0 ? PELX_CFG_IN_STRIDES : PELX_CFG_OUT_STRIDES, s.data());
    m.strides_known[which] = status == PELX_STATUS_OK;
    m.strides[which].assign(s.begin(), s.end());
    int32_t distance = -1;
    if (PelxGetValue(m.h, which == 0 ? PELX_CFG_IN_DISTANCE : PELX_CFG_OUT_DISTANCE, &distance) !=
        PELX_STATUS_OK)
      report_fault("get of a distance failed");
    m.distance[which] = distance;
  }
  // The default layout of complex data is dense, in C order.
  if (!m.real() && m.strides_known[0] && m.strides[0] != dense_strides(m, false))
    report_fault("default strides of complex data are not dense");
}

void Run::create(Reader& in, Model& m) {
  const uint8_t form_byte = in.byte();
  const Form form = static_cast<Form>(form_byte % kFormCount);
  const bool null_handle = (form_byte & 0x80) != 0;
  const int32_t precision = in.pick(values_of(PELX_CFG_PRECISION));
  const int32_t domain = in.pick(values_of(PELX_CFG_DOMAIN));
  const int32_t rank = in.pick({1, 1, 2, 2, 3, 4, 5, 6, 7, 0, 8});
  const int32_t read = std::clamp(rank, 1, kMaxRank);
  std::vector<int32_t> lengths(static_cast<size_t>(std::clamp(rank, 1, kMaxArrayRank)), 2);
  for (int32_t i = 0; i < read; ++i) lengths[static_cast<size_t>(i)] = in.pick(kLengthTable);
  if (rank > kMaxArrayRank) return;
  if (m.live()) free_slot(m);

  PelxDescriptorHandle* handle = null_handle ? nullptr : &m.h;
  int32_t status = 0, told_precision = precision, told_rank = rank;
  switch (form) {
    case kFormGeneral:
      status = rank == 1 ? PelxCreateDescriptor(handle, precision, domain, 1, lengths[0])
                         : PelxCreateDescriptor(handle, precision, domain, rank,
                                                static_cast<const int32_t*>(lengths.data()));
      break;
    case kFormD1d:
    case kFormS1d:
      told_precision = form == kFormD1d ? PELX_PREC_DOUBLE : PELX_PREC_SINGLE;
      told_rank = 1;
      status = form == kFormD1d ? PelxCreateDescriptor_d_1d(handle, domain, lengths[0])
                                : PelxCreateDescriptor_s_1d(handle, domain, lengths[0]);
      break;
    case kFormDmd:
    case kFormSmd:
      told_precision = form == kFormDmd ? PELX_PREC_DOUBLE : PELX_PREC_SINGLE;
      status =
          form == kFormDmd
              ? PelxCreateDescriptor_d_md(handle, domain, rank, static_cast<const int32_t*>(lengths.data()))
              : PelxCreateDescriptor_s_md(handle, domain, rank, static_cast<const int32_t*>(lengths.data()));
      break;
    case kFormCount:
      break;
  }
  trace("create form %d precision %d domain %d rank %d lengths", static_cast<int>(form), precision, domain,
        rank);
  for (int32_t i = 0; i < read; ++i) trace(" %d", lengths[static_cast<size_t>(i)]);
  trace("%s: %d\n", null_handle ? " (null handle address)" : "", status);
  if (null_handle) {
    if (status == PELX_STATUS_OK) report_fault("create into a null handle address succeeded");
    return;
  }
  if (status != PELX_STATUS_OK) {
    if (m.h != nullptr) report_fault("a failed create left a handle");
    return;
  }
  if (m.h == nullptr) report_fault("a successful create left no handle");
  m.precision = told_precision;
  m.domain = domain;
  m.rank = told_rank;
  m.len.assign(lengths.begin(), lengths.begin() + told_rank);
  if ((told_precision != PELX_PREC_SINGLE && told_precision != PELX_PREC_DOUBLE) ||
      (domain != PELX_DOMAIN_COMPLEX && domain != PELX_DOMAIN_REAL) || told_rank < 1 || told_rank > 7)
    report_fault("create accepted a precision, domain or rank outside the header's");
  for (int64_t v : m.len)
    if (v < 1) report_fault("create accepted a length below 1");
  std::vector<int32_t> back(static_cast<size_t>(m.rank), 0);
  if (PelxGetValue(m.h, PELX_CFG_LENGTHS, back.data()) != PELX_STATUS_OK ||
      !std::equal(back.begin(), back.end(), m.len.begin()))
    report_fault("the lengths read back differ from the lengths given");
  read_defaults(m);
}

void Run::set_int(Reader& in, Model& m) {
  const int32_t parameter = in.pick(kParameters);
  std::vector<int64_t> table = values_of(parameter);
  if (parameter == PELX_CFG_IN_DISTANCE || parameter == PELX_CFG_OUT_DISTANCE) {
    // Distances near the dense ones of both sides.
    for (bool conj : {false, true}) {
      if (!m.live()) break;
      const Side s = conj && m.real() ? conj_side(m) : Side{m.len, {}, 0, 0, 1, 1, true};
      const int64_t p = product(s.len);
      if (p > 0) table.insert(table.end(), {p, p + 1, 2 * p, -p});
    }
  }
  const int32_t value = in.pick(table);
  if (parameter == PELX_CFG_IN_STRIDES || parameter == PELX_CFG_OUT_STRIDES || parameter == PELX_CFG_NAME ||
      parameter == PELX_CFG_FWD_SCALE || parameter == PELX_CFG_BWD_SCALE)
    return;  // these take other argument types
  const int32_t status = PelxSetValue(m.h, parameter, value);
  trace("set %d = %d: %d\n", parameter, value, status);
  if (!m.live()) {
    if (status == PELX_STATUS_OK) report_fault("set on a null handle succeeded");
    return;
  }
  if (status != PELX_STATUS_OK) return;
  switch (parameter) {
    case PELX_CFG_BATCH:
      m.batch = value;
      break;
    case PELX_CFG_IN_DISTANCE:
      m.distance[0] = value;
      break;
    case PELX_CFG_OUT_DISTANCE:
      m.distance[1] = value;
      break;
    case PELX_CFG_PLACEMENT:
      m.placement = value;
      break;
    case PELX_CFG_COMPLEX_LAYOUT:
      m.complex_layout = value;
      break;
    case PELX_CFG_CONJ_LAYOUT:
      m.conj_layout = value;
      if (value == PELX_LAYOUT_INTERLEAVED) m.packed_format = PELX_PACKED_FULL;
      break;
    case PELX_CFG_PACKED_FORMAT:
      m.packed_format = value;
      break;
    case PELX_CFG_ORDERING:
      m.ordering = value;
      break;
    case PELX_CFG_DESTROY_INPUT:
      m.destroy_input = value;
      break;
    default:  // read-only ones: a later get compares them with what create was told
      break;
  }
}

void Run::set_scale(Reader& in, Model& m) {
  const bool forward = (in.byte() & 1) != 0;
  const double points = m.live() && product(m.len) > 0 ? static_cast<double>(product(m.len)) : 7.0;
  const double table[] = {1.0,
                          0.5,
                          2.0,
                          1.0 / points,
                          0.0,
                          -1.0,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          1e300,
                          1e-300,
                          4.9e-324,
                          -1.0 / points};
  const uint8_t c = in.byte();
  const double value = c >= 0xF0 ? in.raw64() : table[c % std::size(table)];
  const int32_t status = PelxSetValue(m.h, forward ? PELX_CFG_FWD_SCALE : PELX_CFG_BWD_SCALE, value);
  trace("set %s scale %g: %d\n", forward ? "forward" : "backward", value, status);
  if (!m.live()) {
    if (status == PELX_STATUS_OK) report_fault("set on a null handle succeeded");
    return;
  }
  if (status == PELX_STATUS_OK) m.scale[forward ? 0 : 1] = m.single() ? static_cast<float>(value) : value;
}

void Run::set_strides(Reader& in, Model& m) {
  const uint8_t how = in.byte();
  const int which = how & 1;
  const int mode = (how >> 1) % 4;
  const size_t n = m.live() ? static_cast<size_t>(m.rank) + 1 : kMaxRank + 1;
  std::vector<int32_t> s(n, 0);
  if (mode == 1 || mode == 2) {
    // Dense strides of the real or the conjugate-even side, then one place
    // moved (or none) and an offset.
    const std::vector<int64_t> dense = m.live() ? dense_strides(m, mode == 2) : std::vector<int64_t>(n, 1);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int32_t>(std::min<int64_t>(dense[i], INT32_MAX));
    const uint8_t at = in.byte();
    s[at % n] = in.pick({0, 1, 2, 3, s[at % n], 2 * static_cast<int64_t>(s[at % n]), -s[at % n]});
  } else if (mode == 3) {
    for (size_t i = 0; i < n; ++i) s[i] = in.pick(kSmallTable);
  }
  const int32_t* values = mode == 0 ? nullptr : s.data();
  const int32_t status = PelxSetValue(m.h, which == 0 ? PELX_CFG_IN_STRIDES : PELX_CFG_OUT_STRIDES, values);
  trace("set %s strides", which == 0 ? "in" : "out");
  for (size_t i = 0; values != nullptr && i < n; ++i) trace(" %d", s[i]);
  trace("%s: %d\n", values == nullptr ? " null" : "", status);
  if (!m.live() || values == nullptr) {
    if (status == PELX_STATUS_OK) report_fault("set of strides from null succeeded");
    return;
  }
  if (status == PELX_STATUS_OK) {
    m.strides[which].assign(s.begin(), s.end());
    m.strides_known[which] = true;
  }
}

void Run::set_name(Reader& in, Model& m) {
  const uint8_t c = in.byte();
  if (c == 0xFF) {
    if (PelxSetValue(m.h, PELX_CFG_NAME, static_cast<const char*>(nullptr)) == PELX_STATUS_OK)
      report_fault("set of a null name succeeded");
    return;
  }
  const size_t n = c % 24;
  std::unique_ptr<char[]> name(new char[n + 1]);
  for (size_t i = 0; i < n; ++i) name[i] = static_cast<char>(' ' + in.byte() % 95);
  name[n] = '\0';
  const int32_t status = PelxSetValue(m.h, PELX_CFG_NAME, static_cast<const char*>(name.get()));
  if (!m.live() && status == PELX_STATUS_OK) report_fault("set on a null handle succeeded");
}

void Run::get(Reader& in, Model& m) {
  const int32_t parameter = in.pick(kGetParameters);
  const bool null_pointer = (in.byte() & 1) != 0;
  int32_t status;
  if (parameter == PELX_CFG_VERSION) {
    std::unique_ptr<char[]> text(new char[198]);
    status = PelxGetValue(m.h, parameter, null_pointer ? nullptr : text.get());
    if (status == PELX_STATUS_OK && (null_pointer || std::memchr(text.get(), '\0', 198) == nullptr))
      report_fault("the version text is not terminated within its 198 bytes");
    return;
  }
  if (null_pointer) {
    if (PelxGetValue(m.h, parameter, static_cast<void*>(nullptr)) == PELX_STATUS_OK)
      report_fault("get into null succeeded");
    return;
  }
  if (!m.live()) {
    int32_t v = 0;
    if (PelxGetValue(m.h, parameter, &v) == PELX_STATUS_OK) report_fault("get on a null handle succeeded");
    return;
  }
  switch (parameter) {
    case PELX_CFG_FWD_SCALE:
    case PELX_CFG_BWD_SCALE: {
      const double want = m.scale[parameter == PELX_CFG_FWD_SCALE ? 0 : 1];
      double got;
      if (m.single()) {
        std::unique_ptr<float> f(new float);
        status = PelxGetValue(m.h, parameter, f.get());
        got = *f;
      } else {
        std::unique_ptr<double> d(new double);
        status = PelxGetValue(m.h, parameter, d.get());
        got = *d;
      }
      if (status != PELX_STATUS_OK || !(got == want || (std::isnan(got) && std::isnan(want))))
        report_fault("the scale read back differs from the scale set");
      return;
    }
    case PELX_CFG_NAME: {
      std::unique_ptr<char[]> name(new char[10]);
      status = PelxGetValue(m.h, parameter, name.get());
      if (status != PELX_STATUS_OK || std::memchr(name.get(), '\0', 10) == nullptr)
        report_fault("the name read back is not terminated within 10 bytes");
      return;
    }
    case PELX_CFG_LENGTHS:
    case PELX_CFG_IN_STRIDES:
    case PELX_CFG_OUT_STRIDES: {
      const bool lengths = parameter == PELX_CFG_LENGTHS;
      const size_t n = static_cast<size_t>(m.rank) + (lengths ? 0 : 1);
      std::unique_ptr<int32_t[]> v(new int32_t[n]);
      status = PelxGetValue(m.h, parameter, v.get());
      if (lengths) {
        if (status != PELX_STATUS_OK || !std::equal(v.get(), v.get() + n, m.len.begin()))
          report_fault("the lengths read back differ");
        return;
      }
      const int which = parameter == PELX_CFG_IN_STRIDES ? 0 : 1;
      if (status == PELX_STATUS_OK && m.strides_known[which] &&
          !std::equal(v.get(), v.get() + n, m.strides[which].begin()))
        report_fault("the strides read back differ from the strides set");
      return;
    }
    default:
      break;
  }
  std::unique_ptr<int32_t> v(new int32_t(-12345));
  status = PelxGetValue(m.h, parameter, v.get());
  if (status != PELX_STATUS_OK) return;
  int64_t want;
  switch (parameter) {
    case PELX_CFG_DOMAIN:
      want = m.domain;
      break;
    case PELX_CFG_PRECISION:
      want = m.precision;
      break;
    case PELX_CFG_RANK:
      want = m.rank;
      break;
    case PELX_CFG_BATCH:
      want = m.batch;
      break;
    case PELX_CFG_PLACEMENT:
      want = m.placement;
      break;
    case PELX_CFG_COMPLEX_LAYOUT:
      want = m.complex_layout;
      break;
    case PELX_CFG_CONJ_LAYOUT:
      want = m.conj_layout;
      break;
    case PELX_CFG_PACKED_FORMAT:
      want = m.packed_format;
      break;
    case PELX_CFG_IN_DISTANCE:
      want = m.distance[0];
      break;
    case PELX_CFG_OUT_DISTANCE:
      want = m.distance[1];
      break;
    case PELX_CFG_ORDERING:
      want = m.ordering;
      break;
    case PELX_CFG_DESTROY_INPUT:
      want = m.destroy_input;
      break;
    default:
      return;
  }
  if (*v != want)
    report_fault("parameter " + std::to_string(parameter) + " reads " + std::to_string(*v) + ", was told " +
                 std::to_string(want));
}

void Run::commit(Model& m) {
  if (!m.live()) {
    if (PelxCommitDescriptor(m.h) == PELX_STATUS_OK) report_fault("commit of a null handle succeeded");
    return;
  }
  // Planning a long transform takes long; lengths whose product cannot be
  // represented must be refused, so they are tried.
  int64_t p = 1;
  bool overflow = false;
  for (int64_t v : m.len) overflow = overflow || __builtin_mul_overflow(p, v, &p);
  if (!overflow && p > kMaxCommitPoints) return;
  const int32_t status = PelxCommitDescriptor(m.h);
  trace("commit: %d\n", status);
  if (status == PELX_STATUS_OK && (overflow || m.batch < 1))
    report_fault("commit accepted an impossible shape");
}

void Run::compute(Reader& in, Model& m) {
  const uint8_t c = in.byte();
  const bool forward = (c & 1) != 0;
  const bool null_data = (c & 6) == 6;
  if (++computes_ > kMaxComputes) return;
  if (!m.live()) {
    double dummy[2] = {0, 0};
    const int32_t status = forward ? PelxComputeForward(nullptr, dummy) : PelxComputeBackward(nullptr, dummy);
    if (status == PELX_STATUS_OK) report_fault("compute on a null handle succeeded");
    return;
  }
  if (m.single())
    compute_typed<float>(m, forward, null_data);
  else
    compute_typed<double>(m, forward, null_data);
}

// The pointers a compute takes, in the order of the call.
template <class T>
int32_t call_compute(PelxDescriptorHandle h, bool forward, const std::vector<T*>& p) {
  auto fn = forward ? PelxComputeForward : PelxComputeBackward;
  switch (p.size()) {
    case 1:
      return fn(h, p[0]);
    case 2:
      return fn(h, p[0], static_cast<void*>(p[1]));
    default:
      return fn(h, p[0], static_cast<void*>(p[1]), static_cast<void*>(p[2]), static_cast<void*>(p[3]));
  }
}

template <class T>
void Run::compute_typed(Model& m, bool forward, bool null_data) {
  int32_t state = 0;
  if (PelxGetValue(m.h, PELX_CFG_COMMIT_STATE, &state) != PELX_STATUS_OK)
    report_fault("commit state unreadable");
  const bool split = m.split();
  const size_t pointers = (m.in_place() ? 1 : 2) * (split ? 2 : 1);
  const Side in_side = side_of(m, forward, true), out_side = side_of(m, forward, false);
  int64_t in_lo = 0, in_hi = 0, out_lo = 0, out_hi = 0;
  const bool sized = state == PELX_STATE_COMMITTED && in_side.known && out_side.known &&
                     span_of(in_side, &in_lo, &in_hi) && span_of(out_side, &out_lo, &out_hi) &&
                     product(in_side.len) * m.batch <= kMaxElements &&
                     product(out_side.len) * m.batch <= kMaxElements;
  if (state == PELX_STATE_COMMITTED && m.batch < 1) report_fault("committed with fewer than one transform");
  if (state == PELX_STATE_COMMITTED && !sized) {
    trace("compute %s: not run (no buffers can be sized for it)\n", forward ? "forward" : "backward");
    return;
  }
  if (state != PELX_STATE_COMMITTED) {
    // Uncommitted: any buffers; the call must refuse.
    std::vector<std::unique_ptr<T[]>> blocks;
    std::vector<T*> p;
    for (size_t i = 0; i < pointers; ++i) {
      blocks.emplace_back(new T[2]());
      p.push_back(blocks.back().get());
    }
    const int32_t status = call_compute(m.h, forward, p);
    trace("compute %s, uncommitted: %d\n", forward ? "forward" : "backward", status);
    if (status == PELX_STATUS_OK) report_fault("compute on an uncommitted descriptor succeeded");
    return;
  }

  // Scalar positions: one block per array; in place the input and the output
  // share theirs.
  const int64_t wi = in_side.width, wo = out_side.width;
  std::vector<Block<T>> blocks(pointers);
  auto size_block = [](Block<T>& b, int64_t lo, int64_t hi) {
    b.origin = lo < 0 ? -lo : 0;
    b.count = hi + 1 + b.origin;
    b.data.reset(new T[static_cast<size_t>(b.count)]);
    std::fill(b.data.get(), b.data.get() + b.count, marker<T>());
  };
  const int arrays = split ? 2 : 1;  // arrays per side
  for (int a = 0; a < arrays; ++a) {
    const int64_t ilo = in_lo * wi, ihi = in_hi * wi + wi - 1, olo = out_lo * wo, ohi = out_hi * wo + wo - 1;
    if (m.in_place()) {
      size_block(blocks[a], std::min(ilo, olo), std::max(ihi, ohi));
    } else {
      size_block(blocks[a], ilo, ihi);
      size_block(blocks[arrays + a], olo, ohi);
    }
  }
  auto in_block = [&](int a) -> Block<T>& { return blocks[a]; };
  auto out_block = [&](int a) -> Block<T>& { return blocks[m.in_place() ? a : arrays + a]; };

  // Footprints, and the input values at theirs.
  const std::vector<int64_t> in_pos = positions(in_side), out_pos = positions(out_side);
  const int64_t n_in = product(in_side.len), n_out = product(out_side.len);
  const int64_t points = product(m.len);
  const bool in_real = m.real() && forward, out_real = m.real() && !forward;
  // The reference checks one small shape per run whose elements are all apart.
  bool oracle = !oracle_done_ && points <= kOraclePoints && points * m.batch <= kOracleTotal &&
                m.ordering == PELX_ORDER_NATURAL && (!m.real() || m.conj_layout == PELX_LAYOUT_INTERLEAVED) &&
                std::isfinite(m.scale[forward ? 0 : 1]) && std::fabs(m.scale[forward ? 0 : 1]) < 1e6 &&
                std::fabs(m.scale[forward ? 0 : 1]) > 1e-6;
  if (oracle) {
    // Scalar places of each transform: no place may belong to two
    // transforms, nor twice to one side.
    std::vector<std::pair<int64_t, int64_t>> used;  // (scalar place, transform * 2 + side)
    auto add = [&](const std::vector<int64_t>& pos, int64_t n, int64_t w, int side) {
      for (size_t i = 0; i < pos.size(); ++i)
        for (int64_t k = 0; k < w; ++k)
          used.push_back({pos[i] * w + k, static_cast<int64_t>(i / static_cast<size_t>(n)) * 2 + side});
    };
    add(in_pos, n_in, wi, 0);
    add(out_pos, n_out, wo, m.in_place() ? 1 : 0);
    if (!m.in_place()) {
      // Out of place the sides are apart; check each on its own.
      std::vector<std::pair<int64_t, int64_t>> a(used.begin(),
                                                 used.begin() + static_cast<int64_t>(in_pos.size()) * wi);
      std::vector<std::pair<int64_t, int64_t>> b(used.begin() + static_cast<int64_t>(in_pos.size()) * wi,
                                                 used.end());
      for (auto* v : {&a, &b}) {
        std::sort(v->begin(), v->end());
        for (size_t i = 1; i < v->size(); ++i)
          if ((*v)[i].first == (*v)[i - 1].first) oracle = false;
      }
    } else {
      std::sort(used.begin(), used.end());
      for (size_t i = 1; i < used.size(); ++i)
        if (used[i].first == used[i - 1].first && used[i].second / 2 != used[i - 1].second / 2)
          oracle = false;
      // ... and within one transform each side on its own.
      for (size_t i = 1; i < used.size(); ++i)
        if (used[i].first == used[i - 1].first && used[i].second == used[i - 1].second) oracle = false;
    }
  }

  // Input values: random, or the reference's data when checking.
  std::vector<cld> x_complex;
  std::vector<long double> x_real;
  std::vector<cld> spectrum;  // full spectra of the real data, per transform
  if (oracle) {
    g_seed = g_seed * 31 + 7;
    if (m.real()) {
      x_real = test::random_real(static_cast<size_t>(points * m.batch), g_seed);
      for (auto& v : x_real) v = static_cast<T>(v);
      spectrum.resize(static_cast<size_t>(points * m.batch));
      for (int64_t t = 0; t < m.batch; ++t)
        test::reference_real_forward(m.len, x_real.data() + t * points, spectrum.data() + t * points);
    } else {
      x_complex = test::random_complex(static_cast<size_t>(points * m.batch), g_seed);
      for (auto& v : x_complex) v = cld(static_cast<T>(v.real()), static_cast<T>(v.imag()));
    }
  }
  const int64_t last = m.len.back(), half = last / 2 + 1;
  // The full-spectrum index of element f of a conjugate-even side.
  auto full_index = [&](int64_t f) { return f / half * last + f % half; };
  for (size_t i = 0; i < in_pos.size(); ++i) {
    const int64_t t = static_cast<int64_t>(i) / n_in, f = static_cast<int64_t>(i) % n_in;
    cld v(next_value(), in_real ? 0.0 : next_value());
    if (oracle) {
      if (!m.real())
        v = x_complex[static_cast<size_t>(t * points + f)];
      else if (in_real)
        v = x_real[static_cast<size_t>(t * points + f)];
      else
        v = spectrum[static_cast<size_t>(t * points + full_index(f))];
    }
    if (split) {
      in_block(0).base()[in_pos[i]] = static_cast<T>(v.real());
      in_block(1).base()[in_pos[i]] = static_cast<T>(v.imag());
    } else if (wi == 2) {
      in_block(0).base()[2 * in_pos[i]] = static_cast<T>(v.real());
      in_block(0).base()[2 * in_pos[i] + 1] = static_cast<T>(v.imag());
    } else {
      in_block(0).base()[in_pos[i]] = static_cast<T>(v.real());
    }
  }
  std::vector<std::vector<T>> before;
  for (const Block<T>& b : blocks) before.emplace_back(b.data.get(), b.data.get() + b.count);

  std::vector<T*> p;
  for (const Block<T>& b : blocks) p.push_back(b.base());
  if (null_data) {
    p[0] = nullptr;
    if (call_compute(m.h, forward, p) == PELX_STATUS_OK)
      report_fault("compute on a null data pointer succeeded");
    return;
  }
  const int32_t status = call_compute(m.h, forward, p);
  trace("compute %s, %zu arrays%s: %d\n", forward ? "forward" : "backward", p.size(),
        oracle ? ", against the reference" : "", status);
  if (status != PELX_STATUS_OK) return;

  // Nothing outside the output's elements (in place: outside the input's and
  // the output's) may change; out of place the input stays as it was.
  const std::string shape =
      std::string(forward ? "forward" : "backward") + (m.in_place() ? " in place" : " out of place");
  for (int a = 0; a < arrays; ++a) {
    Block<T>& ob = out_block(a);
    std::vector<char> owned(static_cast<size_t>(ob.count), 0);
    auto own = [&](const std::vector<int64_t>& pos, int64_t w) {
      for (int64_t q : pos)
        for (int64_t k = 0; k < w; ++k) owned[static_cast<size_t>(ob.origin + q * w + k)] = 1;
    };
    own(out_pos, split ? 1 : wo);
    if (m.in_place()) own(in_pos, split ? 1 : wi);
    const std::vector<T>& was = before[static_cast<size_t>(m.in_place() ? a : arrays + a)];
    for (int64_t i = 0; i < ob.count; ++i)
      if (!owned[static_cast<size_t>(i)] &&
          std::memcmp(&ob.data[i], &was[static_cast<size_t>(i)], sizeof(T)) != 0)
        report_fault(shape + ": a value outside the output's elements changed at place " +
                     std::to_string(i - ob.origin));
    if (!m.in_place() && m.destroy_input == PELX_POLICY_AVOID &&
        std::memcmp(in_block(a).data.get(), before[static_cast<size_t>(a)].data(),
                    sizeof(T) * in_block(a).count) != 0)
      report_fault(shape + ": the input changed out of place");
  }
  if (!oracle) return;
  oracle_done_ = true;

  // The reference result of every transform, gathered from the output.
  const long double scale = m.scale[forward ? 0 : 1];
  std::vector<long double> got, want;
  for (int64_t t = 0; t < m.batch; ++t) {
    std::vector<cld> ref(static_cast<size_t>(points));
    if (!m.real()) {
      test::reference_dft(m.len, x_complex.data() + t * points, ref.data(), forward ? -1 : 1);
    } else if (forward) {
      std::copy(spectrum.begin() + t * points, spectrum.begin() + (t + 1) * points, ref.begin());
    } else {
      for (int64_t f = 0; f < points; ++f)
        ref[static_cast<size_t>(f)] =
            x_real[static_cast<size_t>(t * points + f)] * static_cast<long double>(points);
    }
    for (int64_t f = 0; f < n_out; ++f) {
      const int64_t q = out_pos[static_cast<size_t>(t * n_out + f)];
      const cld r = ref[static_cast<size_t>(out_real || !m.real() ? f : full_index(f))] * scale;
      if (split) {
        got.insert(got.end(), {out_block(0).base()[q], out_block(1).base()[q]});
      } else if (wo == 2) {
        got.insert(got.end(), {out_block(0).base()[2 * q], out_block(0).base()[2 * q + 1]});
      } else {
        got.push_back(out_block(0).base()[q]);
      }
      want.push_back(r.real());
      if (!out_real) want.push_back(r.imag());
    }
  }
  const double error = test::rel_l2_error(got.data(), want.data(), got.size());
  const double bound = test::error_bound(static_cast<size_t>(points), m.single(), 100.0);
  if (!(error <= bound))
    report_fault(shape + ": error " + std::to_string(error) + " above " + std::to_string(bound) +
                 " against the reference");
}

}  // namespace

void run_call_sequence(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Run run;
  g_seed = 1;
  for (int i = 0; i < kMaxOps && !in.empty(); ++i) run.op(in);
  run.finish();
}

// ---- writing inputs ---------------------------------------------------------

void Script::op(int slot, Op o) { bytes_.push_back(static_cast<uint8_t>((o << 1) | (slot & 1))); }

void Script::raw(int32_t value) {
  bytes_.push_back(0xFF);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

Script& Script::create(int slot, Form form, int32_t precision, int32_t domain, int32_t rank,
                       const std::vector<int32_t>& lengths) {
  op(slot, kOpCreate);
  bytes_.push_back(form);
  raw(precision);
  raw(domain);
  raw(rank);
  for (int32_t i = 0; i < std::clamp(rank, 1, kMaxRank); ++i)
    raw(static_cast<size_t>(i) < lengths.size() ? lengths[static_cast<size_t>(i)] : 1);
  return *this;
}

Script& Script::set(int slot, int32_t parameter, int32_t value) {
  op(slot, kOpSetInt);
  raw(parameter);
  raw(value);
  return *this;
}

Script& Script::set_scale(int slot, bool forward, double value) {
  op(slot, kOpSetScale);
  bytes_.push_back(forward ? 1 : 0);
  bytes_.push_back(0xFF);
  uint64_t v;
  std::memcpy(&v, &value, sizeof v);
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return *this;
}

Script& Script::set_strides(int slot, bool input, const std::vector<int32_t>& strides) {
  op(slot, kOpSetStrides);
  bytes_.push_back(static_cast<uint8_t>((input ? 0 : 1) | ((strides.empty() ? 0 : 3) << 1)));
  for (int32_t v : strides) raw(v);
  return *this;
}

Script& Script::set_name(int slot, const char* name) {
  op(slot, kOpSetName);
  if (name == nullptr) {
    bytes_.push_back(0xFF);
    return *this;
  }
  const size_t n = std::min<size_t>(std::strlen(name), 23);
  bytes_.push_back(static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(name[i] - ' '));
  return *this;
}

Script& Script::get(int slot, int32_t parameter, bool null_pointer) {
  op(slot, kOpGet);
  raw(parameter);
  bytes_.push_back(null_pointer ? 1 : 0);
  return *this;
}

Script& Script::commit(int slot) {
  op(slot, kOpCommit);
  return *this;
}

Script& Script::compute(int slot, bool forward, bool null_data) {
  op(slot, kOpCompute);
  bytes_.push_back(static_cast<uint8_t>((forward ? 1 : 0) | (null_data ? 6 : 0)));
  return *this;
}

Script& Script::free(int slot) {
  op(slot, kOpFree);
  bytes_.push_back(0);
  return *this;
}

}  // namespace pelx::fuzz
