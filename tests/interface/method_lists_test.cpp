// The method lists each level's create forms install (white-box, every
// level): the names of the entries commit tries, in the order it tries them,
// for the eight kinds of descriptor. The expected sequences are written out
// per level here, independently of the tables that produce them, so a row
// that moves, goes missing, or serves other levels fails at that level.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "src/interface/level_api.h"
#include "src/service/service_context.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using MdCreate = int32_t (*)(Descriptor**, int32_t, const int64_t*);
using D1Create = int32_t (*)(Descriptor**, int64_t);

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  MdCreate md_complex_d, md_complex_s, md_real_d, md_real_s;
  D1Create d1_complex_d, d1_complex_s, d1_real_d, d1_real_s;
  const char* (*backend_name)(const BackendEntry*);
};

#define LEVEL(code)                                                                                        \
  Level {                                                                                                  \
    code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,                       \
        l##code::desc_create_complex_d, l##code::desc_create_complex_s, l##code::desc_create_real_d,       \
        l##code::desc_create_real_s, l##code::desc_create_1d_complex_d, l##code::desc_create_1d_complex_s, \
        l##code::desc_create_1d_real_d, l##code::desc_create_1d_real_s, l##code::desc_backend_name         \
  }
const Level kLevels[] = {LEVEL(0), LEVEL(2), LEVEL(3), LEVEL(4), LEVEL(5), LEVEL(6), LEVEL(7)};
#undef LEVEL

void PrintTo(const Level& l, std::ostream* os) { *os << "level " << l.code; }

using Names = std::vector<std::string>;

// One list of one kind and the levels that hold it.
struct LevelsList {
  std::vector<int> levels;
  Names names;
};

// Every kind's lists, by level.
const std::vector<LevelsList> kMdComplexD = {
    {{7, 5, 4},
     {"md_ccube3d", "md_csq2d", "md_c2d", "md_c3d", "md_c4d", "md_splitmd", "md_splitbatch", "md_split1d",
      "desc_fallback_complex"}},
    {{6},
     {"md_csq2dprim", "md_ccube3d", "md_csq2d", "md_c2d", "md_c3d", "md_c4d", "md_splitmd", "md_splitbatch",
      "md_split1d", "desc_fallback_complex"}},
    {{3, 2},
     {"md_ccube3d", "md_csq2d", "md_c3d", "md_c4d", "md_splitmd", "md_splitbatch", "md_split1d",
      "desc_fallback_complex"}},
    {{0}, {"md_c3d", "md_c4d", "md_splitmd", "md_splitbatch", "md_split1d", "desc_fallback_complex"}},
};
const std::vector<LevelsList> kMdComplexS = {
    {{7},
     {"md_ccube3d", "md_csq2d", "md_c2d", "md_c3d", "md_c4d", "md_splitmd", "md_splitbatch", "md_split1d",
      "desc_fallback_complex"}},
    {{6},
     {"md_csq2dprim", "md_ccube3d", "md_csq2d", "md_c2d", "md_c3d", "md_c4d", "md_splitmd", "md_splitbatch",
      "md_split1d", "desc_fallback_complex"}},
    {{5, 4},
     {"md_ccube3d", "md_csq2d", "md_c2d", "md_c2dmul8", "md_c3d", "md_c4d", "md_splitmd", "md_splitbatch",
      "md_split1d", "desc_fallback_complex"}},
    {{3, 2},
     {"md_ccube3d", "md_csq2d", "md_c3d", "md_c4d", "md_splitmd", "md_splitbatch", "md_split1d",
      "desc_fallback_complex"}},
    {{0}, {"md_c3d", "md_c4d", "md_splitmd", "md_splitbatch", "md_split1d", "desc_fallback_complex"}},
};
const std::vector<LevelsList> kMdRealD = {
    {{7, 6, 5, 4}, {"md_rcube3d", "md_rsq2d", "md_r3d", "md_r2d", "md_r2dilv", "desc_fallback_real"}},
    {{3, 2}, {"md_rcube3d", "md_rsq2d", "md_r3d", "md_r2d", "desc_fallback_real"}},
    {{0}, {"md_r3d", "md_r2d", "desc_fallback_real"}},
};
const std::vector<LevelsList> kMdRealS = {
    {{7, 6, 5, 4}, {"md_rsq2d", "md_rcube3d", "md_r3d", "md_r2d", "md_r2dilv", "desc_fallback_real"}},
    {{3, 2}, {"md_rsq2d", "md_rcube3d", "md_r3d", "md_r2d", "desc_fallback_real"}},
    {{0}, {"md_r3d", "md_r2d", "desc_fallback_real"}},
};
// The 1-D complex lists are the same for both precisions.
const std::vector<LevelsList> kD1Complex = {
    {{7},
     {"m1d_small_batch", "m1d_pow2_twopass", "m1d_mixradix", "m1d_fourstep", "m1d_n96", "m1d_batchloop",
      "md_splitmd", "md_splitbatch", "md_split1d", "m1d_prim", "desc_fallback_1d_complex", "m1d_bluestein"}},
    {{6},
     {"m1d_mixradix", "m1d_square_fourstep", "m1d_fourstep", "m1d_batchloop", "md_splitmd", "md_splitbatch",
      "md_split1d", "m1d_prim", "desc_fallback_1d_complex", "m1d_bluestein"}},
    {{5},
     {"m1d_pow2_twopass", "m1d_mixradix", "m1d_n96", "m1d_n168", "m1d_batchloop", "md_splitmd",
      "md_splitbatch", "md_split1d", "m1d_prim", "desc_fallback_1d_complex", "m1d_bluestein"}},
    {{4},
     {"m1d_mixradix", "m1d_n96", "m1d_n168", "md_splitmd", "md_splitbatch", "md_split1d", "m1d_prim",
      "desc_fallback_1d_complex", "m1d_bluestein"}},
    {{3, 2, 0},
     {"md_splitmd", "md_splitbatch", "md_split1d", "m1d_prim", "desc_fallback_1d_complex", "m1d_bluestein"}},
};
const std::vector<LevelsList> kD1Real = {
    {{7, 6, 5, 4}, {"m1d_real_large", "m1d_real_batch", "desc_fallback_1d_real", "m1d_bluestein_real"}},
    {{3, 2, 0}, {"m1d_real_large", "desc_fallback_1d_real", "m1d_bluestein_real"}},
};

Names expected_names(const std::vector<LevelsList>& lists, int level) {
  for (const LevelsList& l : lists)
    for (const int code : l.levels)
      if (code == level) return l.names;
  ADD_FAILURE() << "no expected list for level " << level;
  return {};
}

class MethodLists : public test::LevelContextTest<Level> {
 protected:
  // The names of the list `d` carries, in order; an entry without a name
  // reads "(unnamed)".
  Names list_names(Descriptor* d) {
    Names names;
    for (BackendList entry = d->backend_list; *entry != nullptr; ++entry) {
      const char* name = GetParam().backend_name(*entry);
      names.push_back(name != nullptr ? name : "(unnamed)");
    }
    return names;
  }
  Names md_names(MdCreate create) {
    const int64_t lengths[] = {4, 4};
    Descriptor* d = nullptr;
    EXPECT_EQ(create(&d, 2, lengths), PELX_STATUS_OK);
    if (d == nullptr) return {};
    Names names = list_names(d);
    d->destroy_fn(d);
    return names;
  }
  Names d1_names(D1Create create) {
    Descriptor* d = nullptr;
    EXPECT_EQ(create(&d, 16), PELX_STATUS_OK);
    if (d == nullptr) return {};
    Names names = list_names(d);
    d->destroy_fn(d);
    return names;
  }
};

TEST_P(MethodLists, EveryCreateFormInstallsItsLevelsListInOrder) {
  const Level& l = GetParam();
  const struct {
    const char* kind;
    Names actual;
    const std::vector<LevelsList>& expected;
  } kinds[] = {
      {"md_complex_d", md_names(l.md_complex_d), kMdComplexD},
      {"md_complex_s", md_names(l.md_complex_s), kMdComplexS},
      {"md_real_d", md_names(l.md_real_d), kMdRealD},
      {"md_real_s", md_names(l.md_real_s), kMdRealS},
      {"d1_complex_d", d1_names(l.d1_complex_d), kD1Complex},
      {"d1_complex_s", d1_names(l.d1_complex_s), kD1Complex},
      {"d1_real_d", d1_names(l.d1_real_d), kD1Real},
      {"d1_real_s", d1_names(l.d1_real_s), kD1Real},
  };
  for (const auto& k : kinds) EXPECT_EQ(k.actual, expected_names(k.expected, l.code)) << k.kind;
}

// Only an entry of the level's lists has a name.
TEST_P(MethodLists, NoNameForAnEntryOfNoRow) {
  static const BackendEntry foreign = {nullptr, nullptr};
  EXPECT_EQ(GetParam().backend_name(nullptr), nullptr);
  EXPECT_EQ(GetParam().backend_name(&foreign), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, MethodLists, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           return "L" + std::to_string(i.param.code);
                         });

}  // namespace
}  // namespace pelx
