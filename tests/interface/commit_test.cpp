// White-box tests of the commit loop and the dimension lists, on the generic
// level's copies (every level's copy is the same source).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/interface/dimlist_order.h"
#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"

namespace pelx {

bool operator==(const DimensionRecord& a, const DimensionRecord& b) {
  return a.length == b.length && a.in_stride == b.in_stride && a.out_stride == b.out_stride;
}

namespace {

using Records = std::vector<DimensionRecord>;

// A descriptor of the generic level (it also holds the level's service
// context, which the list helpers allocate from).
class LevelDescriptor : public ::testing::Test {
 protected:
  void SetUp() override { make({64}); }
  void TearDown() override {
    for (DimensionList* l : lists_) l0::desc_dimlist_free(l);
    if (d_ != nullptr) d_->destroy_fn(d_);
  }
  void make(std::vector<int64_t> lengths, int32_t domain = PELX_DOMAIN_COMPLEX) {
    if (d_ != nullptr) d_->destroy_fn(d_);
    d_ = nullptr;
    ASSERT_EQ(
        l0::desc_create(&d_, PELX_PREC_DOUBLE, domain, static_cast<int32_t>(lengths.size()), lengths.data()),
        PELX_STATUS_OK);
    desc_install_threading_ops(d_);
  }
  DimensionList* list(const Records& records) {
    auto* l = new DimensionList{0, nullptr};
    owned_.push_back(std::unique_ptr<DimensionList>(l));
    lists_.push_back(l);
    EXPECT_EQ(l0::desc_dimlist_alloc(l, static_cast<int32_t>(records.size())), PELX_STATUS_OK);
    for (size_t i = 0; i < records.size(); ++i) l->items[i] = records[i];
    return l;
  }
  static Records records(const DimensionList* l) { return Records(l->items, l->items + l->count); }

  Descriptor* d_ = nullptr;
  std::vector<DimensionList*> lists_;
  std::vector<std::unique_ptr<DimensionList>> owned_;
};

TEST_F(LevelDescriptor, CreateFillsDefaults) {
  make({5, 7, 9});
  EXPECT_EQ(records(&d_->user_dims), (Records{{5, 1, 1}, {7, 5, 5}, {9, 35, 35}}));
  EXPECT_EQ(records(&d_->user_batch), (Records{{1, 0, 0}}));
  EXPECT_EQ(records(&d_->committed_dims), records(&d_->user_dims));
  EXPECT_EQ(d_->commit_status, PELX_STATE_UNCOMMITTED);
  EXPECT_EQ(d_->placement, PELX_PLACE_INPLACE);
  EXPECT_STREQ(d_->name, "MAIN_DESC");
  EXPECT_EQ(d_->magic, kDescriptorMagic);
  Descriptor* refused = nullptr;
  const int64_t zero[2] = {4, 0};
  EXPECT_EQ(l0::desc_create(&refused, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 2, zero), PELX_STATUS_BAD_PARAM);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(LevelDescriptor, SortIsTheExchangeSortOnInputStrides) {
  DimensionList* a = list({{4, 8, 0}, {2, 1, 0}, {8, 2, 0}});
  desc_dimlist_sort(a);
  EXPECT_EQ(records(a), (Records{{2, 1, 0}, {8, 2, 0}, {4, 8, 0}}));
  // Equal strides come out swapped: a, b, c, d with strides 5, 3, 3, 1.
  DimensionList* b = list({{1, 5, 0}, {2, 3, 0}, {3, 3, 0}, {4, 1, 0}});
  desc_dimlist_sort(b);
  EXPECT_EQ(records(b), (Records{{4, 1, 0}, {3, 3, 0}, {2, 3, 0}, {1, 5, 0}}));
}

TEST_F(LevelDescriptor, DropUnitKeepsAtLeastOneRecord) {
  const struct {
    Records in, out;
  } cases[] = {
      {{{1, 1, 1}, {5, 2, 2}, {1, 3, 3}}, {{5, 2, 2}}},
      {{{3, 1, 1}, {1, 2, 2}, {4, 3, 3}}, {{3, 1, 1}, {4, 3, 3}}},
      {{{1, 7, 7}, {1, 8, 8}, {1, 9, 9}}, {{1, 7, 7}}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    DimensionList* l = list(c.in);
    desc_dimlist_drop_unit(l);
    EXPECT_EQ(records(l), c.out);
  }
}

TEST_F(LevelDescriptor, MergeFoldsContiguousRuns) {
  const struct {
    Records in, out;
  } cases[] = {
      {{{4, 1, 1}, {3, 4, 4}}, {{12, 1, 1}}},
      {{{4, 1, 1}, {3, 4, 5}}, {{4, 1, 1}, {3, 4, 5}}},
      {{{2, 1, 1}, {3, 2, 2}, {5, 6, 6}}, {{30, 1, 1}}},
      // A run whose extent overflows is left alone, never wrapped.
      {{{INT64_MAX / 2, 4, 4}, {2, INT64_MIN + 8, INT64_MIN + 8}},
       {{INT64_MAX / 2, 4, 4}, {2, INT64_MIN + 8, INT64_MIN + 8}}},
  };
  for (const auto& c : cases) {
    DimensionList* l = list(c.in);
    desc_dimlist_merge(l);
    EXPECT_EQ(records(l), c.out);
  }
}

TEST_F(LevelDescriptor, CopySelectsStridesAndReusesStorage) {
  const struct {
    int32_t flags;
    DimensionRecord out;
  } cases[] = {{0, {4, 2, 7}}, {1, {4, 2, 2}}, {2, {4, 7, 7}}, {3, {4, 7, 2}}};
  DimensionList* src = list({{4, 2, 7}});
  for (const auto& c : cases) {
    DimensionList* dst = list({});
    EXPECT_EQ(l0::desc_dimlist_copy(dst, src, c.flags), PELX_STATUS_OK);
    EXPECT_EQ(records(dst), (Records{c.out})) << "flags " << c.flags;
  }
  DimensionList* five = list({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}});
  DimensionRecord* storage = five->items;
  EXPECT_EQ(l0::desc_dimlist_copy(five, list({{9, 9, 9}, {8, 8, 8}}), 0), PELX_STATUS_OK);
  EXPECT_EQ(five->items, storage);
  EXPECT_EQ(five->count, 2);
  EXPECT_EQ(l0::desc_dimlist_copy(five, list({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}), 0),
            PELX_STATUS_OK);
  EXPECT_EQ(five->count, 4);

  DimensionList* joined = list({});
  EXPECT_EQ(l0::desc_dimlist_concat(joined, list({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), list({{4, 4, 4}})),
            PELX_STATUS_OK);
  EXPECT_EQ(records(joined), (Records{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}));
}

TEST_F(LevelDescriptor, ClassifiesTheFourScalePairs) {
  make({8});
  const double r8 = 1.0 / std::sqrt(8.0);
  const struct {
    double f, b;
    int32_t result, flag;
  } cases[] = {{0.125, 1.0, 1, 1}, {1.0, 0.125, 1, 2}, {r8, r8, 1, 4},   {1.0, 1.0, 1, 8},
               {0.5, 1.0, 0, -1},  {r8, 1.0, 0, -1},   {NAN, 1.0, 0, -1}};
  for (const auto& c : cases) {
    d_->fwd_scale = c.f;
    d_->bwd_scale = c.b;
    int32_t flag = -1;
    EXPECT_EQ(desc_classify_scales(d_, &flag), c.result);
    EXPECT_EQ(flag, c.flag);
  }
}

// ---- the commit loop, with backends made for the test ----
int32_t decline(const BackendEntry*, Descriptor*) { return PELX_BACKEND_DECLINED; }
int32_t fail_too_large(const BackendEntry*, Descriptor*) { return PELX_STATUS_TOO_LARGE; }
int32_t fail_no_memory(const BackendEntry*, Descriptor*) { return PELX_STATUS_NO_MEMORY; }
int32_t compute_nothing(Descriptor*, void*, void*, void*, void*) { return 0; }
int32_t take(const BackendEntry* e, Descriptor* d) {
  d->backend = e;
  d->compute_fwd = d->compute_bwd = compute_nothing;
  d->data_ptr_count = desc_data_pointer_count(d);
  d->commit_status = PELX_STATE_COMMITTED;
  return 0;
}
const BackendEntry kDecline{decline, nullptr}, kTooLarge{fail_too_large, nullptr},
    kNoMemory{fail_no_memory, nullptr}, kTake{take, nullptr};

TEST_F(LevelDescriptor, CommitReturnsTheLastRealFailure) {
  const struct {
    std::vector<const BackendEntry*> list;
    int32_t status;
    int32_t state;
  } cases[] = {
      {{&kDecline, &kDecline}, PELX_STATUS_INCONSISTENT, PELX_STATE_UNCOMMITTED},
      {{&kTooLarge, &kDecline}, PELX_STATUS_TOO_LARGE, PELX_STATE_UNCOMMITTED},
      {{&kTooLarge, &kNoMemory, &kDecline}, PELX_STATUS_NO_MEMORY, PELX_STATE_UNCOMMITTED},
      {{&kTooLarge, &kTake, &kDecline}, PELX_STATUS_OK, PELX_STATE_COMMITTED},
      {{}, PELX_STATUS_OK, PELX_STATE_UNCOMMITTED},  // an empty list commits to nothing
  };
  for (const auto& c : cases) {
    make({64});
    std::vector<const BackendEntry*> entries = c.list;
    entries.push_back(nullptr);
    d_->backend_list = entries.data();
    EXPECT_EQ(d_->methods->commit(d_), c.status);
    EXPECT_EQ(d_->commit_status, c.state);
    d_->backend = nullptr;
    d_->backend_list = nullptr;
  }
}

TEST_F(LevelDescriptor, CommitNormalisesComplexRecordsAndChecksItsRules) {
  const BackendEntry* take_it[] = {&kTake, nullptr};
  make({64, 1});  // internal order: lengths 64 then 1
  d_->backend_list = take_it;
  EXPECT_EQ(d_->methods->commit(d_), PELX_STATUS_OK);
  EXPECT_EQ(d_->committed_count, 1);
  EXPECT_EQ(d_->first_length, 64);
  EXPECT_EQ(d_->threads_used, 1);
  d_->thread_limit = 3;
  EXPECT_EQ(d_->methods->commit(d_), PELX_STATUS_OK);
  EXPECT_EQ(d_->threads_used, 3);

  // A number of transforms below 1 is refused at commit.
  d_->user_batch.items[0].length = 0;
  EXPECT_EQ(d_->methods->commit(d_), PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(d_->commit_status, PELX_STATE_UNCOMMITTED);
  d_->user_batch.items[0].length = 1;

  // Strides whose reach does not fit in 64 bits are refused, not wrapped.
  d_->user_dims.items[0].in_stride = INT64_MAX / 8;
  EXPECT_EQ(d_->methods->commit(d_), PELX_STATUS_TOO_LARGE);
  d_->backend = nullptr;
}

TEST_F(LevelDescriptor, RealInPlaceComplexStorageNeedsTwiceTheStrides) {
  const BackendEntry* take_it[] = {&kTake, nullptr};
  const struct {
    int32_t conj_layout, placement;
    int64_t out_stride;
    int32_t status;
  } cases[] = {
      {PELX_LAYOUT_INTERLEAVED, PELX_PLACE_INPLACE, 5, PELX_STATUS_OK},  // input twice output
      {PELX_LAYOUT_INTERLEAVED, PELX_PLACE_INPLACE, 6, PELX_STATUS_INCONSISTENT},
      {PELX_LAYOUT_PACKED_REAL, PELX_PLACE_INPLACE, 6, PELX_STATUS_OK},
      {PELX_LAYOUT_INTERLEAVED, PELX_PLACE_OUTOFPLACE, 6, PELX_STATUS_OK},
  };
  for (const auto& c : cases) {
    make({8, 4}, PELX_DOMAIN_REAL);
    d_->conj_layout = c.conj_layout;
    d_->placement = c.placement;
    d_->user_dims.items[1].in_stride = 10;
    d_->user_dims.items[1].out_stride = c.out_stride;
    d_->backend_list = take_it;
    EXPECT_EQ(d_->methods->commit(d_), c.status);
    EXPECT_EQ(d_->commit_status, c.status == 0 ? PELX_STATE_COMMITTED : PELX_STATE_UNCOMMITTED);
    d_->backend = nullptr;
  }
}

TEST_F(LevelDescriptor, RecommitKeepsCommittedRecordsAsTheyStand) {
  const BackendEntry* take_it[] = {&kTake, nullptr};
  make({4, 8});
  d_->backend_list = take_it;
  std::swap(d_->committed_dims.items[0], d_->committed_dims.items[1]);
  EXPECT_EQ(d_->methods->recommit(d_), PELX_STATUS_OK);
  EXPECT_EQ(d_->first_length, 8);
  d_->backend = nullptr;
}

TEST_F(LevelDescriptor, CopyStartsWithoutCommitState) {
  Descriptor* d = nullptr;
  const int64_t n = 16;
  ASSERT_EQ(l0::desc_create(&d, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, &n), PELX_STATUS_OK);
  Descriptor* copy = nullptr;
  ASSERT_EQ(d->methods->copy(d, &copy), PELX_STATUS_OK);
  EXPECT_EQ(copy->commit_status, 0);  // a copy starts without a commit state
  EXPECT_EQ(copy->user_dims.items[0].length, 16);
  copy->destroy_fn(copy);
  d->destroy_fn(d);
  SUCCEED();
}

}  // namespace
}  // namespace pelx

namespace pelx {
namespace {

class GeneralCommit : public ::testing::Test {
 protected:
  void TearDown() override {
    if (d_ != nullptr) d_->destroy_fn(d_);
  }
  // A complex double descriptor of the md create form (internal order).
  void make(std::vector<int64_t> lengths) {
    ASSERT_EQ(l0::desc_create_complex_d(&d_, static_cast<int32_t>(lengths.size()), lengths.data()),
              PELX_STATUS_OK);
    desc_install_threading_ops(d_);
  }
  Descriptor* d_ = nullptr;
};

// Every node gets its length, sizes and the products so far; node 0 ends
// with the products over all; one node, the shortest above 1, scales.
TEST_F(GeneralCommit, ChainSizesAndTheScaleNode) {
  make({8, 5, 12});
  d_->fwd_scale = 0.5;
  // Strides that keep the records in this order after sorting.
  ASSERT_EQ(d_->methods->commit(d_), PELX_STATUS_OK);
  Descriptor* n1 = d_->chain_next;
  ASSERT_NE(n1, nullptr);
  Descriptor* n2 = n1->chain_next;
  ASSERT_NE(n2, nullptr);
  EXPECT_EQ(n2->chain_next, nullptr);
  EXPECT_EQ(n1->chain_prev, d_);
  const struct {
    Descriptor* node;
    int64_t length, cplx_length, product, cplx_product;
    double fwd_scale;
  } expected[] = {{d_, 8, 5, 480, 300, 1.0}, {n1, 5, 5, 40, 25, 0.5}, {n2, 12, 12, 480, 300, 1.0}};
  for (const auto& e : expected) {
    EXPECT_EQ(e.node->first_length, e.length);
    EXPECT_EQ(e.node->cplx_length, e.cplx_length);
    EXPECT_EQ(e.node->length_product, e.product);
    EXPECT_EQ(e.node->cplx_length_product, e.cplx_product);
    EXPECT_EQ(e.node->max_length, 12);
    EXPECT_EQ(e.node->applied_fwd_scale, e.fwd_scale);
    EXPECT_EQ(e.node->commit_status, PELX_STATE_COMMITTED);
  }
  EXPECT_EQ(d_->committed_count, 3);
  // Committing again replaces the chain rather than growing it.
  ASSERT_EQ(d_->methods->commit(d_), PELX_STATUS_OK);
  EXPECT_EQ(d_->chain_next->chain_next->chain_next, nullptr);
}

// A dimension refused after earlier ones were prepared releases the whole
// commit: no chain stays behind and the descriptor reads uncommitted.
TEST_F(GeneralCommit, FailureOnALaterDimensionReleasesEverything) {
  make({2, (int64_t{1} << 24) + 1});
  EXPECT_EQ(d_->methods->commit(d_), PELX_STATUS_TOO_LARGE);
  EXPECT_EQ(d_->chain_next, nullptr);
  EXPECT_EQ(d_->spec_c_d, nullptr);
  EXPECT_EQ(d_->commit_status, PELX_STATE_UNCOMMITTED);
  EXPECT_EQ(d_->compute_fwd, nullptr);
}

}  // namespace
}  // namespace pelx
