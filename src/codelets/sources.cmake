# The small codelets, each built for the levels it serves.
set(PELX_CODELETS_UP_TO_AVX2_SOURCES  # levels 0 2 3 4 5
  ${CMAKE_CURRENT_LIST_DIR}/small_complex_standin.cpp)
set(PELX_CODELETS_UP_TO_SSE42_SOURCES  # levels 0 2 3
  ${CMAKE_CURRENT_LIST_DIR}/small_complex_single_standin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/small_real_standin.cpp)
