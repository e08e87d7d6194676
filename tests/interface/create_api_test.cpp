// Create, commit, compute and free through the public calls, at the level
// the runner forces.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "pelx.h"
#include "src/descriptor/descriptor.h"

namespace {

struct CreateCase {
  const char* what;
  int32_t precision, domain, rank;
  const int32_t* lengths;  // rank >= 2 (null allowed)
  int32_t length;          // rank 1
  int32_t status;
};

const int32_t k468[] = {4, 6, 8};
const int32_t k80[] = {8, 0};
const int32_t kNegative[] = {8, -3};
const int32_t kHuge[] = {65536, 65536, 65536, 65536};

// Checks run in a fixed order and the first failure decides the status; a
// failed create leaves the handle null.
TEST(CreateDescriptor, ArgumentChecksInOrder) {
  const CreateCase cases[] = {
      {"rank 0", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 0, nullptr, 8, PELX_STATUS_BAD_PARAM},
      {"rank 8", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 8, k468, 0, PELX_STATUS_BAD_PARAM},
      {"rank 1 length 0", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, nullptr, 0, PELX_STATUS_BAD_PARAM},
      {"rank 1 length -5", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, nullptr, -5, PELX_STATUS_BAD_PARAM},
      {"rank 3 null lengths", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, nullptr, 0, PELX_STATUS_INCONSISTENT},
      {"precision 34", 34, PELX_DOMAIN_COMPLEX, 3, k468, 0, PELX_STATUS_BAD_PARAM},
      {"domain 31", PELX_PREC_SINGLE, 31, 3, k468, 0, PELX_STATUS_BAD_PARAM},
      {"lengths {8, 0}", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 2, k80, 0, PELX_STATUS_BAD_PARAM},
      {"negative length", PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 2, kNegative, 0, PELX_STATUS_BAD_PARAM},
      {"2^64 points", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 4, kHuge, 0, PELX_STATUS_TOO_LARGE},
      {"complex double 4x6x8", PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, k468, 0, PELX_STATUS_OK},
      {"real single 1-D", PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, nullptr, 100, PELX_STATUS_OK},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    PelxDescriptorHandle h = reinterpret_cast<PelxDescriptorHandle>(0x1);  // must be overwritten
    const int32_t status = c.rank == 1 ? PelxCreateDescriptor(&h, c.precision, c.domain, 1, c.length)
                                       : PelxCreateDescriptor(&h, c.precision, c.domain, c.rank, c.lengths);
    EXPECT_EQ(status, c.status);
    if (status == PELX_STATUS_OK) {
      EXPECT_NE(h, nullptr);
      EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
    }
    EXPECT_EQ(h, nullptr);
  }
  EXPECT_EQ(PelxCreateDescriptor(nullptr, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 0),
            PELX_STATUS_INCONSISTENT);
}

TEST(CreateDescriptor, OtherFormsCheckTheirArguments) {
  PelxDescriptorHandle h = nullptr;
  EXPECT_EQ(PelxCreateDescriptor_d_md(nullptr, PELX_DOMAIN_COMPLEX, 3, k468), PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(PelxCreateDescriptor_d_md(&h, 99, 3, static_cast<const int32_t*>(nullptr)),
            PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(PelxCreateDescriptor_d_md(&h, 99, 3, k468), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(PelxCreateDescriptor_s_md(&h, PELX_DOMAIN_REAL, 0, k468), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(PelxCreateDescriptor_d_1d(&h, PELX_DOMAIN_COMPLEX, 0), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(PelxCreateDescriptor_s_1d(&h, 99, 0), PELX_STATUS_BAD_PARAM);  // length tested first
  EXPECT_EQ(PelxCreateDescriptor_s_1d(&h, 99, 16), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(h, nullptr);

  ASSERT_EQ(PelxCreateDescriptor_d_md(&h, PELX_DOMAIN_REAL, 3, k468), PELX_STATUS_OK);
  int32_t value = 0;
  EXPECT_EQ(PelxGetValue(h, PELX_CFG_PRECISION, &value), PELX_STATUS_OK);
  EXPECT_EQ(value, PELX_PREC_DOUBLE);
  EXPECT_EQ(PelxGetValue(h, PELX_CFG_DOMAIN, &value), PELX_STATUS_OK);
  EXPECT_EQ(value, PELX_DOMAIN_REAL);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
  ASSERT_EQ(PelxCreateDescriptor_s_1d(&h, PELX_DOMAIN_COMPLEX, 1000), PELX_STATUS_OK);
  EXPECT_EQ(PelxGetValue(h, PELX_CFG_PRECISION, &value), PELX_STATUS_OK);
  EXPECT_EQ(value, PELX_PREC_SINGLE);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

TEST(FreeDescriptor, SecondFreeOfTheSameHandleIsRefused) {
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, 64), PELX_STATUS_OK);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_BAD_DESCRIPTOR);
  EXPECT_EQ(PelxFreeDescriptor(nullptr), PELX_STATUS_INCONSISTENT);
}

// A descriptor computes only while committed: before its commit and after a
// set that marks it uncommitted, compute answers 2.
TEST(CommitDescriptor, ComputeNeedsACommittedDescriptor) {
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, 64), PELX_STATUS_OK);
  double data[128] = {};
  EXPECT_EQ(PelxComputeForward(h, data), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);
  int32_t state = 0;
  EXPECT_EQ(PelxGetValue(h, PELX_CFG_COMMIT_STATE, &state), PELX_STATUS_OK);
  EXPECT_EQ(state, PELX_STATE_COMMITTED);
  EXPECT_EQ(PelxComputeForward(h, data), PELX_STATUS_OK);
  EXPECT_EQ(PelxSetValue(h, PELX_CFG_BATCH, 1), PELX_STATUS_OK);
  EXPECT_EQ(PelxComputeBackward(h, data), PELX_STATUS_BAD_PARAM);
  // A number of transforms below 1 is refused at commit.
  EXPECT_EQ(PelxSetValue(h, PELX_CFG_BATCH, 0), PELX_STATUS_OK);
  EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
  EXPECT_EQ(PelxCommitDescriptor(nullptr), PELX_STATUS_BAD_DESCRIPTOR);
}

// Compute reads as many data pointers as the committed configuration takes
// and tests each one before calling the compute entry.
int32_t fake_compute(pelx::Descriptor*, void* a, void* b, void*, void*) {
  return a != nullptr && b != nullptr ? 42 : 99;
}

TEST(ComputeCalls, CheckHandleAndEveryDataPointer) {
  double data[4] = {};
  EXPECT_EQ(PelxComputeForward(nullptr, nullptr), PELX_STATUS_BAD_DESCRIPTOR);
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, 2), PELX_STATUS_OK);
  EXPECT_EQ(PelxComputeForward(h, nullptr), PELX_STATUS_INCONSISTENT);
  // Stand in for a backend that committed an out-of-place configuration.
  auto* d = reinterpret_cast<pelx::Descriptor*>(h);
  d->data_ptr_count = 2;
  d->compute_fwd = fake_compute;
  EXPECT_EQ(PelxComputeForward(h, data, static_cast<void*>(nullptr)), PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(PelxComputeForward(h, data, static_cast<void*>(data + 2)), 42);
  EXPECT_EQ(PelxComputeBackward(h, data, static_cast<void*>(data + 2)), PELX_STATUS_BAD_PARAM);
  d->compute_fwd = nullptr;
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

TEST(ServiceCalls, MaxThreadsAnswersOneWithDescriptorsToo) {
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, 16), PELX_STATUS_OK);
  EXPECT_EQ(QRX_Domain_Get_Max_Threads(0), 1);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

// A CPU type that names no level ends the process at the first dispatch,
// after its message.
TEST(LevelDispatchDeathTest, UnsupportedCpuTypeEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QRX_DEBUG_CPU_TYPE", "1", 1);
        PelxDescriptorHandle h = nullptr;
        PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, 8);
        _exit(0);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
