# Out-of-cache power-of-two transforms of every level through the level's
# spec calls, against the long-double reference; the recursion orders (0.5
# to 1 GiB an array) under a label of their own. The block kernels of the
# AVX-512 levels alone on bit-reversed blocks.
pelx_add_gtest(pow2_large_test
  SOURCES primitive/pow2/pow2_large_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL)
pelx_add_gtest(pow2_large_recursion_test
  SOURCES primitive/pow2/pow2_large_recursion_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive_huge
  PER_LEVEL)
pelx_add_gtest(pow2_block_kernels_test
  SOURCES primitive/pow2/pow2_block_kernels_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL LEVELS 6 7)
# The four-column gathers, scatters and exchanges of the AVX-512 levels' column
# phase alone, bit for bit against a scalar model.
pelx_add_gtest(pow2_column_groups_test
  SOURCES primitive/pow2/pow2_column_groups_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL LEVELS 6 7)
