# The real power-of-two post and pre passes of every level, called directly
# with their level's tables, against the long-double reference.
pelx_add_gtest(pow2_real_passes_test
  SOURCES primitive/pow2/pow2_real_passes_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL)
