# Column passes of the out-of-cache power-of-two transforms: the radix-4 and
# radix-8 passes of the 128-bit and 256-bit levels on the levels' own column
# twiddle tables, and the radix-2 combine passes of every level, called
# directly through their per-level declarations.
pelx_add_gtest(pow2_columns_test
  SOURCES primitive/pow2/pow2_columns_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL)
