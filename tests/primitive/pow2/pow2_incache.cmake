# In-cache power-of-two kernels: the per-level side (tables built as the
# specs build them, the level's kernels called) compiled once per level,
# driven from one level-neutral GoogleTest binary.
pelx_test_level_objects(pelx_test_pow2_incache
  SOURCES primitive/pow2/pow2_incache_checks.cpp
  LINK pelx_internal
  OUT_OBJECTS PELX_TEST_POW2_INCACHE_OBJECTS)
pelx_add_gtest(pow2_incache_test
  SOURCES primitive/pow2/pow2_incache_test.cpp ${PELX_TEST_POW2_INCACHE_OBJECTS}
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL)
