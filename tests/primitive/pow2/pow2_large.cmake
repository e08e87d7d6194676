# Out-of-cache power-of-two transforms of the 128-bit and 256-bit levels
# through the level's spec calls, against the long-double reference; the
# recursion orders (0.5 to 1 GiB an array) under a label of their own.
pelx_add_gtest(pow2_large_test
  SOURCES primitive/pow2/pow2_large_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL LEVELS 0 2 3 4 5)
pelx_add_gtest(pow2_large_recursion_test
  SOURCES primitive/pow2/pow2_large_recursion_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive_huge
  PER_LEVEL LEVELS 0 2 3 4 5)
