// Golden routes: a table of standard shapes, each created through a level's
// own create forms, configured and committed as a caller would, and its route
// description (desc_describe_route) compared with the expected text of that
// level in tests/interface/routes/routes.L<code>.txt, one section per shape.
// Any change of the method, engine, plan or kernels a shape reaches shows up
// here as a diff of that file.
//
// The threading answers a commit reads are fixed (one processor, one thread,
// a last-level cache of 32 MiB), so no expectation depends on the host.
//
// To rewrite the expected texts after an intended change of route, run the
// binary with PELX_ROUTES_UPDATE=1 (every level: no --gtest_filter), review
// the diff of tests/interface/routes/ and commit it with the change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pelx.h"
#include "src/interface/level_api.h"
#include "tests/methods1d/m1d_fixture.h"

namespace pelx {
namespace {

using CreateMdFn = int32_t (*)(Descriptor**, int32_t, const int64_t*);
using Create1dFn = int32_t (*)(Descriptor**, int64_t);
using DescribeFn = int32_t (*)(const Descriptor*, char*, uint64_t);

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  ThreadingOps* threading;
  CreateMdFn md_complex_d, md_complex_s, md_real_d, md_real_s;
  Create1dFn complex_d, complex_s, real_d, real_s;
  DescribeFn describe;
};

#define LEVEL(code)                                                                                        \
  Level {                                                                                                  \
    code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,                       \
        &l##code::desc_threading_ops, l##code::desc_create_complex_d, l##code::desc_create_complex_s,      \
        l##code::desc_create_real_d, l##code::desc_create_real_s, l##code::desc_create_1d_complex_d,       \
        l##code::desc_create_1d_complex_s, l##code::desc_create_1d_real_d, l##code::desc_create_1d_real_s, \
        l##code::desc_describe_route                                                                       \
  }
const Level kLevels[] = {LEVEL(0), LEVEL(2), LEVEL(3), LEVEL(4), LEVEL(5), LEVEL(6), LEVEL(7)};
#undef LEVEL

// A shape as a caller configures it. Lengths in C order; strides (offset
// first) only where the shape needs its own.
enum class Form { OneD, Md };
struct Shape {
  const char* name;
  Form form;
  bool single, real;
  std::vector<int32_t> lengths;
  int32_t count, distance;
  bool in_place;
  int32_t complex_layout, conj_layout, workspace;
  std::vector<int32_t> in_strides, out_strides;
};

constexpr int32_t kIlv = PELX_LAYOUT_INTERLEAVED, kSplit = PELX_LAYOUT_SPLIT, kCcs = PELX_LAYOUT_PACKED_REAL;
constexpr int32_t kAllow = PELX_POLICY_ALLOW, kAvoid = PELX_POLICY_AVOID;

const Shape kShapes[] = {
    {"complex 64", Form::OneD, false, false, {64}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"complex 1000", Form::OneD, false, false, {1000}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"complex 1000 single", Form::OneD, true, false, {1000}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"complex 1024", Form::OneD, false, false, {1024}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"complex 1024 single", Form::OneD, true, false, {1024}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"complex 1024, rank-1 create form",
     Form::Md,
     false,
     false,
     {1024},
     1,
     0,
     true,
     kIlv,
     kCcs,
     kAllow,
     {},
     {}},
    {"complex 1155", Form::OneD, false, false, {1155}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"complex 2^20", Form::OneD, false, false, {1 << 20}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"complex prime 10007", Form::OneD, false, false, {10007}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"real 1155, out of place, conjugate-even storage",
     Form::OneD,
     false,
     true,
     {1155},
     1,
     0,
     false,
     kIlv,
     kIlv,
     kAllow,
     {},
     {}},
    {"real 65536, out of place, conjugate-even storage",
     Form::OneD,
     false,
     true,
     {65536},
     1,
     0,
     false,
     kIlv,
     kIlv,
     kAllow,
     {},
     {}},
    {"complex 256 x 256", Form::Md, false, false, {256, 256}, 1, 0, true, kIlv, kCcs, kAllow, {}, {}},
    {"real 64 x 64 x 64, out of place, conjugate-even storage",
     Form::Md,
     false,
     true,
     {64, 64, 64},
     1,
     0,
     false,
     kIlv,
     kIlv,
     kAllow,
     {0, 64 * 64, 64, 1},
     {0, 64 * 33, 33, 1}},
    {"batch of 1000 complex 64 at distance 64",
     Form::OneD,
     false,
     false,
     {64},
     1000,
     64,
     true,
     kIlv,
     kCcs,
     kAllow,
     {},
     {}},
    {"complex 1000, split storage",
     Form::OneD,
     false,
     false,
     {1000},
     1,
     0,
     true,
     kSplit,
     kCcs,
     kAllow,
     {},
     {}},
    {"complex 2^22, workspace avoided",
     Form::OneD,
     false,
     false,
     {1 << 22},
     1,
     0,
     true,
     kIlv,
     kCcs,
     kAvoid,
     {},
     {}},
};

// Fixed answers of the threading record.
int64_t cache_32mib(int32_t) { return int64_t{32} << 20; }
int32_t thread_zero() { return 0; }

class RouteTest : public test::M1dLevelTest<Level> {
 protected:
  void SetUp() override {
    const Level& l = GetParam();
    if (!level_runs()) return;
    ASSERT_NO_FATAL_FAILURE(hold_heap_context());
    ASSERT_NO_FATAL_FAILURE(install_threading(l.complex_d));
    answer_one_thread();
    l.threading->thread_count = one;
    l.threading->current_thread = thread_zero;
    l.threading->cache_size = cache_32mib;
  }

  // The shape created at this level, configured and committed; its route
  // text, or a line naming the status that stopped it.
  std::string route_of(const Shape& s) {
    const Level& l = GetParam();
    Descriptor* d = nullptr;
    int64_t lengths[7] = {};
    const int32_t rank = static_cast<int32_t>(s.lengths.size());
    for (int32_t i = 0; i < rank; ++i) lengths[i] = s.lengths[rank - 1 - i];  // internal order
    int32_t status;
    if (s.form == Form::OneD) {
      const Create1dFn f = s.real ? (s.single ? l.real_s : l.real_d) : (s.single ? l.complex_s : l.complex_d);
      status = f(&d, lengths[0]);
    } else {
      const CreateMdFn f =
          s.real ? (s.single ? l.md_real_s : l.md_real_d) : (s.single ? l.md_complex_s : l.md_complex_d);
      status = f(&d, rank, lengths);
    }
    if (status != PELX_STATUS_OK) return "create status " + std::to_string(status) + "\n";
    desc_install_threading_ops(d);
    const auto h = reinterpret_cast<PelxDescriptorHandle>(d);
    EXPECT_EQ(PelxSetValue(h, PELX_CFG_PLACEMENT, s.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE),
              0);
    EXPECT_EQ(PelxSetValue(h, PELX_CFG_WORKSPACE, s.workspace), 0);
    if (s.real) {
      EXPECT_EQ(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, s.conj_layout), 0);
    } else {
      EXPECT_EQ(PelxSetValue(h, PELX_CFG_COMPLEX_LAYOUT, s.complex_layout), 0);
    }
    if (s.count > 1) {
      EXPECT_EQ(PelxSetValue(h, PELX_CFG_BATCH, s.count), 0);
      EXPECT_EQ(PelxSetValue(h, PELX_CFG_IN_DISTANCE, s.distance), 0);
      EXPECT_EQ(PelxSetValue(h, PELX_CFG_OUT_DISTANCE, s.distance), 0);
    }
    if (!s.in_strides.empty()) {
      EXPECT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, s.in_strides.data()), 0);
    }
    if (!s.out_strides.empty()) {
      EXPECT_EQ(PelxSetValue(h, PELX_CFG_OUT_STRIDES, s.out_strides.data()), 0);
    }
    status = d->methods->commit(d);
    std::string text;
    if (status != PELX_STATUS_OK) {
      text = "commit status " + std::to_string(status) + "\n";
    } else {
      std::vector<char> buffer(1 << 16);
      const int32_t described = l.describe(d, buffer.data(), buffer.size());
      EXPECT_EQ(described, PELX_STATUS_OK) << s.name;
      text = buffer.data();
    }
    d->destroy_fn(d);
    return text;
  }
};

std::string routes_file(int code) {
  return std::string(PELX_ROUTES_DIR) + "/routes.L" + std::to_string(code) + ".txt";
}

// The sections of a routes file: "## <shape name>" and the non-blank lines
// after it up to the next heading.
std::map<std::string, std::string> read_sections(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> sections;
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      name = line.substr(3);
      sections[name];
    } else if (!name.empty() && !line.empty()) {
      sections[name] += line + "\n";
    }
  }
  return sections;
}

TEST_P(RouteTest, GoldenRoutes) {
  if (!level_runs()) return;
  const std::string path = routes_file(GetParam().code);
  const char* update = std::getenv("PELX_ROUTES_UPDATE");
  if (update != nullptr && std::string(update) == "1") {
    std::ostringstream out;
    out << "# Routes of the standard shapes at level " << GetParam().code
        << " (tests/interface/route_test.cpp; rewrite with PELX_ROUTES_UPDATE=1).\n";
    for (const Shape& s : kShapes) out << "\n## " << s.name << "\n" << route_of(s);
    std::ofstream(path) << out.str();
    std::cout << "wrote " << path << "\n";
    return;
  }
  const std::map<std::string, std::string> expected = read_sections(path);
  ASSERT_FALSE(expected.empty()) << "no routes in " << path;
  EXPECT_EQ(expected.size(), std::size(kShapes)) << path << " holds another set of shapes";
  for (const Shape& s : kShapes) {
    const auto found = expected.find(s.name);
    ASSERT_NE(found, expected.end()) << "no section \"## " << s.name << "\" in " << path;
    EXPECT_EQ(route_of(s), found->second) << "route of \"" << s.name << "\" at level " << GetParam().code;
  }
}

// The description's own contract: bounded writes into a short buffer with
// the truncation reported, a terminated text, refusals of a null buffer and
// of a pointer that is no descriptor.
TEST_P(RouteTest, BoundedText) {
  if (!level_runs()) return;
  const Level& l = GetParam();
  Descriptor* d = nullptr;
  ASSERT_EQ(l.complex_d(&d, 1000), PELX_STATUS_OK);
  desc_install_threading_ops(d);
  ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
  std::vector<char> whole(1 << 16);
  ASSERT_EQ(l.describe(d, whole.data(), whole.size()), PELX_STATUS_OK);
  const std::string text = whole.data();
  ASSERT_GT(text.size(), 40u);
  for (const uint64_t size : {uint64_t{1}, uint64_t{17}, uint64_t{text.size()}}) {
    std::vector<char> cut(size + 8, '#');
    EXPECT_EQ(l.describe(d, cut.data(), size), PELX_STATUS_TOO_LARGE) << size;
    EXPECT_EQ(std::string(cut.data()), text.substr(0, size - 1)) << size;
    for (uint64_t i = size; i < size + 8; ++i) EXPECT_EQ(cut[i], '#') << "byte " << i << " of " << size;
  }
  std::vector<char> exact(text.size() + 1);
  EXPECT_EQ(l.describe(d, exact.data(), exact.size()), PELX_STATUS_OK);
  EXPECT_EQ(std::string(exact.data()), text);
  EXPECT_EQ(l.describe(d, nullptr, 64), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(l.describe(d, exact.data(), 0), PELX_STATUS_BAD_PARAM);
  int64_t not_a_descriptor[64] = {};
  EXPECT_EQ(l.describe(reinterpret_cast<const Descriptor*>(not_a_descriptor), exact.data(), exact.size()),
            PELX_STATUS_BAD_DESCRIPTOR);
  EXPECT_EQ(exact[0], '\0');
  d->destroy_fn(d);
}

INSTANTIATE_TEST_SUITE_P(Levels, RouteTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           return "L" + std::to_string(info.param.code);
                         });

}  // namespace
}  // namespace pelx
