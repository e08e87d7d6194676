# Out-of-cache power-of-two set-up: the byte counts of every level checked at
# compile time (one object per level, the AVX-512 levels included), and the
# sizing, table layout and transforms of every level at run time.
pelx_test_level_objects(pelx_test_pow2_large_tables
  SOURCES primitive/pow2/pow2_large_tables_checks.cpp
  LINK pelx_internal
  OUT_OBJECTS PELX_TEST_POW2_LARGE_TABLES_OBJECTS
  COMPILE_TIME_CHECKS)
pelx_add_gtest(pow2_large_tables_test
  SOURCES primitive/pow2/pow2_large_tables_test.cpp ${PELX_TEST_POW2_LARGE_TABLES_OBJECTS}
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL)
