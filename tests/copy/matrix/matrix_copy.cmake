# The complex matrix copy and transposition of every level, both precisions,
# called directly through the per-level declarations.
pelx_add_gtest(matrix_copy_test
  SOURCES copy/matrix/matrix_copy_test.cpp
  LINK pelx_tested_static pelx_test_support
  LABELS copy
  PER_LEVEL)
