# Table builders of the power-of-two engine: per-level checks (compiled once
# per level, so the stage plans of all levels are checked at compile time)
# driven from one level-neutral binary.
pelx_test_level_objects(pelx_test_pow2_tables
  SOURCES primitive/pow2/pow2_tables_checks.cpp
  LINK pelx_internal
  OUT_OBJECTS PELX_TEST_POW2_TABLES_OBJECTS)
pelx_add_gtest(pow2_tables_test
  SOURCES primitive/pow2/pow2_tables_test.cpp ${PELX_TEST_POW2_TABLES_OBJECTS}
  LINK pelx_tested_static pelx_test_support
  LABELS primitive
  PER_LEVEL)
