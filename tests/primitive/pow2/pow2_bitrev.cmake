# Bit-reversal permutations and block movement of the power-of-two engine:
# each level's kernels called directly from one level-neutral binary.
pelx_add_gtest(pow2_bitrev_test
  SOURCES primitive/pow2/pow2_bitrev_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL)
