// PelxGetValue and PelxSetValue through the public calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pelx.h"
#include "src/descriptor/descriptor.h"
#include "tests/support/guarded_buffer.h"

namespace {

class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PelxCreateDescriptor(&h_, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, kLengths), PELX_STATUS_OK);
  }
  void TearDown() override {
    if (h_ != nullptr) {
      desc()->compute_fwd = desc()->compute_bwd = nullptr;
      EXPECT_EQ(PelxFreeDescriptor(&h_), PELX_STATUS_OK);
    }
  }
  pelx::Descriptor* desc() { return reinterpret_cast<pelx::Descriptor*>(h_); }
  // Puts the descriptor in the committed state the way a backend would.
  void pretend_committed() {
    desc()->commit_status = PELX_STATE_COMMITTED;
    desc()->compute_fwd = desc()->compute_bwd = fake_compute;
  }
  int32_t commit_state() {
    int32_t state = 0;
    EXPECT_EQ(PelxGetValue(h_, PELX_CFG_COMMIT_STATE, &state), PELX_STATUS_OK);
    return state;
  }
  int32_t get_int(int32_t parameter) {
    int32_t value = -12345;
    EXPECT_EQ(PelxGetValue(h_, parameter, &value), PELX_STATUS_OK) << "parameter " << parameter;
    return value;
  }
  static int32_t fake_compute(pelx::Descriptor*, void*, void*, void*, void*) { return 0; }
  static constexpr int32_t kLengths[3] = {5, 7, 9};
  PelxDescriptorHandle h_ = nullptr;
};

TEST_F(Config, DefaultsAfterCreate) {
  const struct {
    int32_t parameter, value;
  } defaults[] = {
      {PELX_CFG_DOMAIN, PELX_DOMAIN_COMPLEX},
      {PELX_CFG_RANK, 3},
      {PELX_CFG_PRECISION, PELX_PREC_DOUBLE},
      {PELX_CFG_BATCH, 1},
      {PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_INTERLEAVED},
      {PELX_CFG_REAL_LAYOUT, PELX_LAYOUT_SPLIT},
      {PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_PACKED_REAL},
      {PELX_CFG_PLACEMENT, PELX_PLACE_INPLACE},
      {PELX_CFG_IN_DISTANCE, 0},
      {PELX_CFG_OUT_DISTANCE, 0},
      {PELX_CFG_WORKSPACE, PELX_POLICY_ALLOW},
      {PELX_CFG_ORDERING, PELX_ORDER_NATURAL},
      {PELX_CFG_TRANSPOSE, PELX_TRANSPOSE_NONE},
      {PELX_CFG_PACKED_FORMAT, PELX_PACKED_CCS},
      {PELX_CFG_COMMIT_STATE, PELX_STATE_UNCOMMITTED},
      {PELX_NUMBER_OF_USER_THREADS, 1},
      {PELX_CFG_THREAD_LIMIT, 1},
      {PELX_CFG_DESTROY_INPUT, PELX_POLICY_AVOID},
  };
  for (const auto& d : defaults) EXPECT_EQ(get_int(d.parameter), d.value) << "parameter " << d.parameter;

  int32_t lengths[3] = {}, strides[4] = {};
  EXPECT_EQ(PelxGetValue(h_, PELX_CFG_LENGTHS, lengths), PELX_STATUS_OK);
  EXPECT_EQ(std::vector<int32_t>(lengths, lengths + 3), (std::vector<int32_t>{5, 7, 9}));
  // C order: the last dimension is contiguous.
  EXPECT_EQ(PelxGetValue(h_, PELX_CFG_IN_STRIDES, strides), PELX_STATUS_OK);
  EXPECT_EQ(std::vector<int32_t>(strides, strides + 4), (std::vector<int32_t>{0, 63, 9, 1}));
  EXPECT_EQ(PelxGetValue(h_, PELX_CFG_OUT_STRIDES, strides), PELX_STATUS_OK);
  EXPECT_EQ(std::vector<int32_t>(strides, strides + 4), (std::vector<int32_t>{0, 63, 9, 1}));
  double scale = 0;
  EXPECT_EQ(PelxGetValue(h_, PELX_CFG_FWD_SCALE, &scale), PELX_STATUS_OK);
  EXPECT_EQ(scale, 1.0);
  char name[16];
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(PelxGetValue(h_, PELX_CFG_NAME, name), PELX_STATUS_OK);
  EXPECT_STREQ(name, "MAIN_DESC");
}

struct SetCase {
  int32_t parameter;
  int32_t value;
  int32_t status;
  int32_t reads_back;  // value a get returns afterwards (-1: not checked)
};

// Every enumerated and integer parameter: accepted values, refusals with 3
// (outside the set) or 6 (recognised but unsupported), and the mark: a
// set of one of these always leaves the descriptor uncommitted, even when the
// value is refused.
TEST_F(Config, IntegerParametersAcceptRefuseAndMarkUncommitted) {
  const SetCase cases[] = {
      {PELX_CFG_DOMAIN, PELX_DOMAIN_REAL, 3, PELX_DOMAIN_COMPLEX},
      {PELX_CFG_PRECISION, PELX_PREC_SINGLE, 3, PELX_PREC_DOUBLE},
      {PELX_CFG_BATCH, 10, 0, 10},
      {PELX_CFG_BATCH, 0, 0, 0},  // kept; commit refuses it
      {PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_SPLIT, 0, PELX_LAYOUT_SPLIT},
      {PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_PACKED_REAL, 6, PELX_LAYOUT_SPLIT},
      {PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_RESERVED, 6, PELX_LAYOUT_SPLIT},
      {PELX_CFG_COMPLEX_LAYOUT, 43, 3, PELX_LAYOUT_SPLIT},
      {PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_INTERLEAVED, 0, PELX_LAYOUT_INTERLEAVED},
      {PELX_CFG_REAL_LAYOUT, PELX_LAYOUT_INTERLEAVED, 3, PELX_LAYOUT_SPLIT},
      {PELX_CFG_REAL_LAYOUT, PELX_LAYOUT_PACKED_REAL, 3, PELX_LAYOUT_SPLIT},
      {PELX_CFG_REAL_LAYOUT, PELX_LAYOUT_RESERVED, 6, PELX_LAYOUT_SPLIT},
      {PELX_CFG_REAL_LAYOUT, PELX_LAYOUT_SPLIT, 0, PELX_LAYOUT_SPLIT},
      {PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_SPLIT, 6, PELX_LAYOUT_PACKED_REAL},
      {PELX_CFG_CONJ_LAYOUT, 12, 3, PELX_LAYOUT_PACKED_REAL},
      {PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE, 0, PELX_PLACE_OUTOFPLACE},
      {PELX_CFG_PLACEMENT, 45, 3, PELX_PLACE_OUTOFPLACE},
      {PELX_CFG_IN_DISTANCE, 315, 0, 315},
      {PELX_CFG_OUT_DISTANCE, -7, 0, -7},
      {PELX_CFG_WORKSPACE, PELX_POLICY_AVOID, 0, PELX_POLICY_AVOID},
      {PELX_CFG_WORKSPACE, 53, 3, PELX_POLICY_AVOID},
      {PELX_CFG_ORDERING, PELX_ORDER_SCRAMBLED_BWD, 0, PELX_ORDER_SCRAMBLED_BWD},
      {PELX_CFG_ORDERING, PELX_ORDER_RESERVED, 6, PELX_ORDER_SCRAMBLED_BWD},
      {PELX_CFG_ORDERING, 47, 3, PELX_ORDER_SCRAMBLED_BWD},
      {PELX_CFG_TRANSPOSE, PELX_TRANSPOSE_NONE, 3, PELX_TRANSPOSE_NONE},
      {PELX_CFG_PACKED_FORMAT, PELX_PACKED_PERM, 0, PELX_PACKED_PERM},
      {PELX_CFG_PACKED_FORMAT, 58, 3, PELX_PACKED_PERM},
      {PELX_CFG_COMMIT_STATE, PELX_STATE_COMMITTED, 3, -1},
      {PELX_NUMBER_OF_USER_THREADS, 0, 0, 0},
      {PELX_NUMBER_OF_USER_THREADS, -5, 0, -5},
      {PELX_CFG_THREAD_LIMIT, -1, 3, 1},
      {PELX_CFG_THREAD_LIMIT, 4, 0, 1},  // one thread: any limit reads 1
      {PELX_CFG_DESTROY_INPUT, PELX_POLICY_ALLOW, 0, PELX_POLICY_ALLOW},
      {PELX_CFG_DESTROY_INPUT, 50, 3, PELX_POLICY_ALLOW},
      {PELX_CFG_DESTROY_INPUT, PELX_POLICY_AVOID, 0, PELX_POLICY_AVOID},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE("parameter " + std::to_string(c.parameter) + " value " + std::to_string(c.value));
    pretend_committed();
    EXPECT_EQ(PelxSetValue(h_, c.parameter, c.value), c.status);
    EXPECT_EQ(commit_state(), PELX_STATE_UNCOMMITTED);
    EXPECT_EQ(desc()->compute_fwd, nullptr);
    if (c.reads_back != -1) {
      EXPECT_EQ(get_int(c.parameter), c.reads_back);
    }
  }
}

TEST_F(Config, ConjugateEvenComplexStorageSelectsTheFullFormat) {
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED), PELX_STATUS_OK);
  EXPECT_EQ(get_int(PELX_CFG_PACKED_FORMAT), PELX_PACKED_FULL);
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_PACKED_REAL), PELX_STATUS_OK);
  EXPECT_EQ(get_int(PELX_CFG_PACKED_FORMAT), PELX_PACKED_FULL);  // not restored
}

// Parameters whose set is refused outright (read-only, unrecognised) leave a
// committed descriptor committed; so do the name and an unchanged scale.
TEST_F(Config, RefusalsThatLeaveTheCommitStateAlone) {
  for (int32_t parameter : {1, 2, 6, 16, 23, 24, 25, 29, 1000, -1}) {
    SCOPED_TRACE(parameter);
    pretend_committed();
    EXPECT_EQ(PelxSetValue(h_, parameter, 0), PELX_STATUS_INCONSISTENT);
    EXPECT_EQ(commit_state(), PELX_STATE_COMMITTED);
  }
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_NAME, "renamed"), PELX_STATUS_OK);
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_FWD_SCALE, 1.0), PELX_STATUS_OK);
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_IN_STRIDES, static_cast<const int32_t*>(nullptr)),
            PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(commit_state(), PELX_STATE_COMMITTED);
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_BWD_SCALE, 0.5), PELX_STATUS_OK);
  EXPECT_EQ(commit_state(), PELX_STATE_UNCOMMITTED);
  pretend_committed();
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_BWD_SCALE, NAN), PELX_STATUS_OK);  // NaN always differs
  EXPECT_EQ(commit_state(), PELX_STATE_UNCOMMITTED);
  pretend_committed();
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_BWD_SCALE, NAN), PELX_STATUS_OK);
  EXPECT_EQ(commit_state(), PELX_STATE_UNCOMMITTED);
  pretend_committed();
  const int32_t strides[4] = {0, 63, 9, 1};  // same values still uncommit
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_OUT_STRIDES, strides), PELX_STATUS_OK);
  EXPECT_EQ(commit_state(), PELX_STATE_UNCOMMITTED);
}

TEST_F(Config, GetRefusals) {
  int32_t value = 0;
  for (int32_t parameter : {6, 16, 24, 25, 29, -1}) {
    EXPECT_EQ(PelxGetValue(h_, parameter, &value), PELX_STATUS_INCONSISTENT) << parameter;
    EXPECT_EQ(PelxGetValue(nullptr, parameter, &value), PELX_STATUS_BAD_DESCRIPTOR) << parameter;
  }
  EXPECT_EQ(PelxGetValue(h_, PELX_CFG_PLACEMENT, static_cast<int32_t*>(nullptr)), PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(PelxSetValue(nullptr, PELX_CFG_PLACEMENT, PELX_PLACE_INPLACE), PELX_STATUS_BAD_DESCRIPTOR);
  EXPECT_EQ(PelxSetValue(nullptr, PELX_CFG_VERSION, 0), PELX_STATUS_BAD_DESCRIPTOR);
}

TEST_F(Config, StridesRoundTripInCallerOrder) {
  const int32_t strides[4] = {5, 200, 20, 2};
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_IN_STRIDES, strides), PELX_STATUS_OK);
  int32_t back[4] = {};
  EXPECT_EQ(PelxGetValue(h_, PELX_CFG_IN_STRIDES, back), PELX_STATUS_OK);
  EXPECT_EQ(std::vector<int32_t>(back, back + 4), (std::vector<int32_t>{5, 200, 20, 2}));
  // Internally the caller's last dimension comes first.
  EXPECT_EQ(desc()->user_dims.items[0].in_stride, 2);
  EXPECT_EQ(desc()->user_dims.items[2].in_stride, 200);
  EXPECT_EQ(desc()->in_offset, 5);
}

TEST(ConfigValues, StrideBeyond32BitsIsReportedAsBadParam) {
  PelxDescriptorHandle h = nullptr;
  const int32_t lengths[3] = {2, 65536, 65536};
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, lengths), PELX_STATUS_OK);
  int32_t strides[4] = {-1, -1, -1, -1};
  EXPECT_EQ(PelxGetValue(h, PELX_CFG_IN_STRIDES, strides), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(strides[0], 0);  // offset written, then the truncated 2^32
  EXPECT_EQ(strides[1], 0);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

TEST(ConfigValues, ScalesAreFloatsOnSinglePrecisionDescriptors) {
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, 1, 64), PELX_STATUS_OK);
  EXPECT_EQ(PelxSetValue(h, PELX_CFG_FWD_SCALE, 1.0 / 3.0), PELX_STATUS_OK);  // a double, always
  unsigned char bytes[8];
  std::memset(bytes, 0xEE, sizeof bytes);
  EXPECT_EQ(PelxGetValue(h, PELX_CFG_FWD_SCALE, reinterpret_cast<float*>(bytes)), PELX_STATUS_OK);
  float f;
  std::memcpy(&f, bytes, sizeof f);
  EXPECT_EQ(f, static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(bytes[4], 0xEE);  // exactly four bytes written
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

TEST(ConfigValues, OrderingScrambledIsRefusedForRealData) {
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 1, 64), PELX_STATUS_OK);
  EXPECT_EQ(PelxSetValue(h, PELX_CFG_ORDERING, PELX_ORDER_SCRAMBLED_BWD), PELX_STATUS_NOT_IMPLEMENTED);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

// The name keeps at most 9 characters through the get, always terminated.
TEST_F(Config, NameRoundTrip) {
  const struct {
    const char* set;
    const char* get;
  } cases[] = {{"short", "short"}, {"", ""}, {"twelve_chars", "twelve_ch"}, {"exactly10c", "exactly10"}};
  for (const auto& c : cases) {
    EXPECT_EQ(PelxSetValue(h_, PELX_CFG_NAME, c.set), PELX_STATUS_OK);
    char name[16];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(PelxGetValue(h_, PELX_CFG_NAME, name), PELX_STATUS_OK);
    EXPECT_STREQ(name, c.get);
    EXPECT_EQ(name[10], 'x');  // ten bytes written, no more
  }
  EXPECT_EQ(PelxSetValue(h_, PELX_CFG_NAME, static_cast<const char*>(nullptr)), PELX_STATUS_INCONSISTENT);
}

TEST(ConfigValues, VersionNeedsNoDescriptor) {
  char version[198];
  std::memset(version, 'x', sizeof version);
  EXPECT_EQ(PelxGetValue(nullptr, PELX_CFG_VERSION, version), PELX_STATUS_OK);
  const size_t length = std::strlen(version);
  EXPECT_GT(length, 0u);
  EXPECT_LT(length, 197u);
  for (size_t i = length; i < sizeof version; ++i) EXPECT_EQ(version[i], '\0') << i;
  EXPECT_EQ(PelxGetValue(nullptr, PELX_CFG_VERSION, static_cast<char*>(nullptr)), PELX_STATUS_INCONSISTENT);
}

// The header's length is what the query writes: a buffer of exactly
// PELX_VERSION_LENGTH bytes whose last byte touches a guard page (a write
// beyond it ends the process) gets the text and zeros up to that last byte,
// and nothing in front of it changes.
TEST(ConfigValues, VersionFillsABufferOfTheStatedLength) {
  pelx::test::GuardedBuffer<char> version(PELX_VERSION_LENGTH, 1);
  ASSERT_EQ(version.tail_canary_bytes(), 0u);
  std::memset(version.data(), 'x', version.size());
  EXPECT_EQ(PelxGetValue(nullptr, PELX_CFG_VERSION, version.data()), PELX_STATUS_OK);
  const size_t length = strnlen(version.data(), version.size());
  EXPECT_GT(length, 0u);
  EXPECT_LT(length, version.size());
  for (size_t i = length; i < version.size(); ++i) EXPECT_EQ(version[i], '\0') << i;
  EXPECT_TRUE(version.canaries_intact());
}

}  // namespace
