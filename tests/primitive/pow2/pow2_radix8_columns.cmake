# The radix-8 column kernels and last passes of the SSE levels, called
# directly with their level's tables, against the long-double reference.
pelx_add_gtest(pow2_radix8_columns_test
  SOURCES primitive/pow2/pow2_radix8_columns_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL LEVELS 0 2 3)
